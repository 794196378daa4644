#pragma once
// Which LED paths this machine offers and whether this user may use them, without touching
// the LEDs: what `--check` prints and what the run's own open errors advise. Every part of the
// machine the probes look at (the sysfs and /dev roots, the user, the groups, the access check)
// is a member of ProbeEnv, so the tests run on a tree of plain files as root, as a member of
// `input` or as a user with no access, without changing users or opening real devices.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ledlink {

// What a device check found: the errno of the open or ioctl that failed, or kNotLedDevice.
inline constexpr int kDeviceUsable = 0;
// Opened, but not an input device with lock LEDs (EVIOCGBIT) or not a virtual console (KDGKBLED).
inline constexpr int kNotLedDevice = -1;

struct ProbeEnv {
  std::string sysRoot = "/sys";
  std::string devRoot = "/dev";
  unsigned uid = 0;
  std::string user;                   // the login name, for the fix lines
  std::vector<std::string> groups;    // the groups this process has
  std::vector<std::string> memberOf;  // the groups the user database lists the user in
  // Opens the device as its backend would (without writing it) and says what went wrong.
  std::function<int(const std::string& backend, const std::string& path)> check;
  // The group that owns a device file; empty when it cannot be read.
  std::function<std::string(const std::string& path)> groupOf;
  // Whether the machine has a group of that name; unset: taken to have it.
  std::function<bool(const std::string& name)> groupExists;

  // This process on this machine.
  static ProbeEnv ThisMachine();

  bool root() const { return uid == 0; }
  std::string ConsolePath() const { return devRoot + "/tty0"; }
};

// One LED path as the doctor prints it.
struct PathReport {
  std::string backend;  // the --link name
  std::string device;   // what follows "name:"; empty for sim
  std::string what;     // "AT Translated Set 2 keyboard, on the i8042 port"
  bool usable = false;
  std::string why;  // why not, when not usable
  std::string fix;  // what the user can do about it; empty when nothing can
};

// A path a run without --link tries.
struct DefaultPath {
  std::string backend;
  std::string device;
};

// The one rule for a run without --link: every keyboard with lock LEDs (the one on the i8042
// port first), then the console; the first that opens is used. serio and sim are never chosen.
std::vector<DefaultPath> DefaultPaths(const ProbeEnv& env);

// The open error of `device` told for a user: "permission denied", "not an input device with
// LEDs".
std::string WhyNot(const std::string& backend, int error);
// What to do about `error` on that device for that user; empty when nothing we know of helps.
std::string FixFor(const ProbeEnv& env, const std::string& backend, const std::string& device,
                   int error);

// The probes of the backend table's rows.
std::vector<PathReport> ProbeSim(const ProbeEnv& env);
std::vector<PathReport> ProbeEvdev(const ProbeEnv& env);
std::vector<PathReport> ProbeConsole(const ProbeEnv& env);
std::vector<PathReport> ProbeSerio(const ProbeEnv& env);

// How long a download of `bytes` image bytes (after the start byte) takes on each kind of path,
// with DLDELAY `ledDelayMs`: the kernel paths space every LED write by 65 ms (or DLDELAY), the
// others make the transfer's own pauses (50 ms before the start byte, 10 ms after every second
// byte) and DLDELAY before each LED write.
std::int64_t KernelDownloadMs(std::size_t bytes, int ledDelayMs);
std::int64_t PacedDownloadMs(std::size_t bytes, int ledDelayMs);

}  // namespace ledlink
