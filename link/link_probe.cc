/*
 * Finds the LED devices of a machine, tells whether the current user can use them, and words the
 * reason and the remedy when not. ProbeEnv::ThisMachine() gathers the user, the groups and the
 * access checks; the evdev and console probes pass a device through Report(), which runs env.check
 * and turns its error into text with WhyNot() and FixFor(). The serio probe decides from the
 * port's description, the uid and the driver's availability instead. DefaultPaths() sets the order
 * of trial, and the two download functions are plain arithmetic.
 */
#include "link/link_probe.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "link/hidraw/hidraw_link.h"
#include "link/kernel/evdev_device.h"
#include "link/kernel/led_device_open.h"
#include "link/serio/serio_port.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUdevRule =
    "install the udev rule 70-k7rload.rules in /etc/udev/rules.d and run sudo udevadm trigger";
// The group the udev rule lets write the LEDs of keyboards, and nothing more.
constexpr const char* kLedGroup = "k7rload";
constexpr const char* kLedGroupGives = "it may write keyboards' LEDs, never read their keys";

bool Holds(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::string GroupName(gid_t gid) {
  if (const group* g = getgrgid(gid)) return g->gr_name;
  return std::to_string(gid);
}

std::string UserName() {
  if (const passwd* p = getpwuid(getuid())) return p->pw_name;
  return std::to_string(getuid());
}

std::vector<std::string> ProcessGroups() {
  // The extra element keeps the buffer from being empty: with a size of 0 getgroups() would only
  // return the count and store nothing. The effective gid is added by hand because getgroups()
  // need not include it, and the name check then drops a duplicate.
  std::vector<gid_t> ids(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)) + 1);
  const int n = getgroups(static_cast<int>(ids.size()), ids.data());
  ids.resize(static_cast<std::size_t>(std::max(n, 0)));
  ids.push_back(getegid());
  std::vector<std::string> names;
  for (const gid_t g : ids)
    if (!Holds(names, GroupName(g))) names.push_back(GroupName(g));
  return names;
}

// The groups the user database gives the user now: one added since this login shows here and
// not in ProcessGroups().
std::vector<std::string> DatabaseGroups() {
  const passwd* p = getpwuid(getuid());
  if (!p) return {};
  // Name and gid are copied out first, since the passwd record lives in static storage that a
  // later lookup may overwrite.
  const std::string name = p->pw_name;
  const gid_t primary = p->pw_gid;
  int n = 64;
  std::vector<gid_t> ids(static_cast<std::size_t>(n));
  // When 64 entries are too few, the call fails and leaves the needed count in n, so the retry has
  // a buffer of that size, 70 for a user in 70 groups. A second failure gives an empty list.
  if (getgrouplist(name.c_str(), primary, ids.data(), &n) < 0) {
    ids.resize(static_cast<std::size_t>(n));
    if (getgrouplist(name.c_str(), primary, ids.data(), &n) < 0) return {};
  }
  ids.resize(static_cast<std::size_t>(n));
  std::vector<std::string> names;
  for (const gid_t g : ids) names.push_back(GroupName(g));
  return names;
}

PathReport Report(const ProbeEnv& env, const std::string& backend, const std::string& device,
                  std::string what) {
  PathReport r{backend, device, std::move(what), false, "", ""};
  // An env without a check counts the device as usable; otherwise any value but 0 goes on to
  // WhyNot() and FixFor().
  const int error = env.check ? env.check(backend, device) : kDeviceUsable;
  r.usable = error == kDeviceUsable;
  if (!r.usable) {
    r.why = WhyNot(backend, error);
    r.fix = FixFor(env, backend, device, error);
  }
  return r;
}

}  // namespace

ProbeEnv ProbeEnv::ThisMachine() {
  ProbeEnv env;
  env.uid = geteuid();
  env.user = UserName();
  env.groups = ProcessGroups();
  env.memberOf = DatabaseGroups();
  env.check = [](const std::string& backend, const std::string& path) {
    if (backend == "hidraw") return CheckHidrawNode(path);
    int error = 0;
    OpenLedDevice(backend, path, error);  // closed again at once: only the answer counts
    return error;
  };
  env.groupOf = [](const std::string& path) -> std::string {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "";
    return GroupName(st.st_gid);
  };
  env.groupExists = [](const std::string& name) { return getgrnam(name.c_str()) != nullptr; };
  return env;
}

std::vector<DefaultPath> DefaultPaths(const ProbeEnv& env) {
  // The console comes first: its tasklet hands the AT driver a whole frame without any help,
  // where the input device needs real-time priority for that (see kernel_spacing.h).
  std::vector<DefaultPath> paths{{"console", env.ConsolePath()}};
  for (const auto& k : FindLedKeyboards(env.sysRoot + "/class/input", env.devRoot + "/input"))
    paths.push_back({"evdev", k.path});
  return paths;
}

std::string WhyNot(const std::string& backend, int error) {
  // Tested before strerror(), because kNotLedDevice is -1 and no errno value.
  if (error == kNotLedDevice)
    return backend == "console" ? "not a virtual console" : "not an input device with lock LEDs";
  if (error == EACCES || error == EPERM) return "permission denied";
  if (error == ENOENT) return "not found";
  return std::strerror(error);
}

std::string FixFor(const ProbeEnv& env, const std::string& backend,
                   [[maybe_unused]] const std::string& device, int error) {
  const bool denied = error == EACCES || error == EPERM;
  if (backend == "console") {
    if (error == kNotLedDevice) return "name a virtual console, such as /dev/tty0";
    if (denied && !env.root()) return "run as root (sudo)";
    return "";
  }
  if (error == kNotLedDevice)
    return "name the event device of a keyboard with LEDs (--check lists them)";
  // Other errors, such as a missing device, get no advice, nor does root, for whom joining a group
  // changes nothing.
  if (!denied || env.root()) return "";
  // Never the device's own group (input): its members read every key pressed on every
  // keyboard. The udev rule gives the k7rload group write access alone.
  const std::string group = kLedGroup;
  // A denied user is in one of three states. This process has the group already, so the udev rule
  // is advised; the database lists it but this process lacks it, so a new login picks it up; or
  // neither, so the user must join first. For the last, a machine without the group gets groupadd
  // put before usermod.
  if (Holds(env.groups, group)) return kUdevRule + std::string(", or run as root");
  if (Holds(env.memberOf, group))
    return "log in again: " + env.user + " joined the group " + group + " after this session began";
  const std::string join = "sudo usermod -aG " + group + " " + env.user;
  if (env.groupExists && !env.groupExists(group))
    return "sudo groupadd --system " + group + " && " + join + ", " + kUdevRule +
           ", then log in again (" + kLedGroupGives + "); or run as root";
  return join + ", then log in again (" + kLedGroupGives + "); or run as root";
}

std::vector<PathReport> ProbeSim(const ProbeEnv&) {
  return {{"sim", "", "a simulated keyboard controller, keyboard and controller (no hardware)",
           true, "", ""}};
}

std::vector<PathReport> ProbeEvdev(const ProbeEnv& env) {
  std::vector<PathReport> reports;
  for (const auto& k : FindLedKeyboards(env.sysRoot + "/class/input", env.devRoot + "/input")) {
    std::string what = k.name.empty() ? "a keyboard with LEDs" : k.name;
    if (k.ps2) what += ", on the i8042 port";
    reports.push_back(Report(env, "evdev", k.path, what));
  }
  if (reports.empty())
    reports.push_back(
        {"evdev", "", "no keyboard with lock LEDs", false, "none found",
         "plug in a PS/2 keyboard (a keyboard without LEDs cannot carry a download)"});
  return reports;
}

std::vector<PathReport> ProbeConsole(const ProbeEnv& env) {
  return {Report(env, "console", env.ConsolePath(), "the Linux virtual console")};
}

std::vector<PathReport> ProbeSerio(const ProbeEnv& env) {
  const SerioRoots roots{env.sysRoot, env.devRoot};
  if (!SerioBusPresent(roots))
    return {{"serio", "", "no serio bus", false, "this system has no serio bus", ""}};
  std::vector<std::string> names;
  std::error_code ec;
  // With ec, a directory that cannot be opened yields no entries instead of throwing, and the
  // empty list ends in the "no serio ports" row.
  for (const auto& e : fs::directory_iterator(fs::path(env.sysRoot) / "bus/serio/devices", ec))
    names.push_back(e.path().filename().string());
  // Directory order is unspecified; the sort is by text, so serio10 comes before serio2.
  std::sort(names.begin(), names.end());
  const bool rawDriver = SerioDriverAvailable(roots, kSerioRawDriver);
  std::vector<PathReport> reports;
  for (const auto& name : names) {
    const SerioPort port(roots, name);
    const std::string description = port.Description();
    const std::string driver = port.Driver();
    PathReport r{"serio", name, description.empty() ? "a serio port" : description, false, "", ""};
    if (!driver.empty()) r.what += ", driver " + driver;
    // A prefix test: the description must begin with the constant. The kind of port is judged
    // first, then root, then the module, and a user without root is told of both missing steps in
    // one line.
    if (description.rfind(kI8042KeyboardDescription, 0) != 0) {
      r.why = "not the keyboard's port";
    } else if (!env.root()) {
      r.why = "needs root";
      r.fix =
          rawDriver ? "run as root (sudo)" : "run as root (sudo), after sudo modprobe serio_raw";
    } else if (!rawDriver) {
      r.why = "serio_raw is not loaded";
      r.fix = "sudo modprobe serio_raw";
    } else {
      r.usable = true;
    }
    reports.push_back(std::move(r));
  }
  if (reports.empty()) reports.push_back({"serio", "", "no serio ports", false, "none found", ""});
  return reports;
}

std::int64_t KernelDownloadMs(std::size_t bytes, int ledDelayMs) {
  // Four LED writes for each byte, the start byte included, each taking at least 65 ms: 100 bytes
  // with a delay of 0 give 4 * 101 * 65 = 26260 ms.
  const std::int64_t gap = std::max<std::int64_t>(65, ledDelayMs);
  return 4 * static_cast<std::int64_t>(bytes + 1) * gap;
}

std::int64_t PacedDownloadMs(std::size_t bytes, int ledDelayMs) {
  const auto sent = static_cast<std::int64_t>(bytes + 1);
  // sent / 2 rounds down, so an odd last byte adds no pause. With 100 bytes and a delay of 1, sent
  // is 101 and the sum is 50 + 500 + 404 = 954 ms; a negative delay counts as 0.
  return 50 + 10 * (sent / 2) + 4 * sent * std::max(ledDelayMs, 0);
}

}  // namespace ledlink
