#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "link/hidraw/hidraw_link.h"
#include "link/kernel/console_device.h"
#include "link/kernel/evdev_device.h"
#include "link/kernel/evdev_set.h"
#include "link/kernel/kernel_link.h"
#include "link/kernel/led_device_open.h"
#include "link/link_probe.h"
#include "link/link.h"
#include "link/serio/serio_link.h"
#include "link/sim/sim_link.h"

namespace ledlink {
namespace {

constexpr const char* kSimHint = "use --link=sim to try without a controller";

// The open error of one device, with what to do about it: "evdev /dev/null: not an input
// device with lock LEDs; name the event device of a keyboard with LEDs (--check lists them)".
std::string Failure(const std::string& backend, const std::string& path, int error) {
  std::string line = backend + " " + path + ": " + WhyNot(backend, error);
  const std::string fix = FixFor(ProbeEnv::ThisMachine(), backend, path, error);
  if (!fix.empty()) line += "; " + fix;
  return line;
}

// The keyboard's acknowledgements are counted on the i8042 keyboard line: waited for only when
// a state goes to the keyboard there (a USB keyboard never raises it).
bool ReachesI8042Keyboard(const std::string& backend, const std::string& path) {
  const auto keyboards = FindLedKeyboards();
  return std::any_of(keyboards.begin(), keyboards.end(), [&](const EvdevCandidate& k) {
    return k.ps2 && (backend == "console" || k.path == path);
  });
}

std::unique_ptr<Link> KernelLinkOn(std::unique_ptr<KernelLedDevice> dev, bool i8042,
                                   console::Clock& clock, console::KeySource& terminalKeys) {
  return std::make_unique<KernelLink>(std::move(dev), clock, terminalKeys,
                                      i8042 ? OpenKeyboardInterrupts() : nullptr);
}

std::unique_ptr<Link> KernelLinkOn(const std::string& backend, const std::string& path,
                                   platform::UniqueFd fd, console::Clock& clock,
                                   console::KeySource& terminalKeys) {
  std::unique_ptr<KernelLedDevice> dev;
  if (backend == "console")
    dev = std::make_unique<ConsoleLeds>(std::move(fd), path);
  else
    dev = std::make_unique<EvdevLeds>(std::move(fd), path);
  return KernelLinkOn(std::move(dev), ReachesI8042Keyboard(backend, path), clock, terminalKeys);
}

// A named (or the backend's own default) device: opened and checked now, before any screen.
std::unique_ptr<Link> OpenKernel(const std::string& backend, const std::string& path,
                                 console::Clock& clock, console::KeySource& terminalKeys) {
  int error = 0;
  platform::UniqueFd fd = OpenLedDevice(backend, path, error);
  if (!fd) throw LinkError(Failure(backend, path, error) + "; " + kSimHint + ".");
  return KernelLinkOn(backend, path, std::move(fd), clock, terminalKeys);
}

class OpenedSimLink : public SimLink {
 public:
  using SimLink::SimLink;
  // The terminal is back to normal by now (the link was opened before it was taken).
  ~OpenedSimLink() override {
    const std::string fault = FaultLine();
    if (!fault.empty())
      std::cerr << "sim: the controller received a faulty image: " << fault << '\n';
  }
};

SimOptions SimOptionsFrom(const LinkOptions& options) {
  SimOptions o;
  switch (options.simAnswer) {
    case LinkOptions::SimAnswer::Enter:
      o.answer = console::kEnter;
      break;
    case LinkOptions::SimAnswer::Backspace:
      o.answer = console::kBackspace;
      break;
    case LinkOptions::SimAnswer::None:
      o.answer = kNoAnswer;
      break;
  }
  o.userLeds = options.simUserLeds;
  o.outFile = options.simOut;
  o.traceFile = options.simTrace;
  return o;
}

// Each backend opens its named device, or its default one when none is named.
std::unique_ptr<Link> OpenSim(const LinkOptions& options, console::Clock& clock,
                              console::KeySource& terminalKeys) {
  if (!options.device.empty()) throw LinkError("--link=sim takes no device.");
  return std::make_unique<OpenedSimLink>(clock, terminalKeys, SimOptionsFrom(options));
}

std::unique_ptr<Link> OpenEvdev(const LinkOptions& options, console::Clock& clock,
                                console::KeySource& terminalKeys) {
  if (!options.device.empty()) return OpenKernel("evdev", options.device, clock, terminalKeys);
  // Every keyboard with lock LEDs, as the console drives them: the controller may be behind
  // any of them.
  const auto found = FindLedKeyboards();
  if (found.empty())
    throw LinkError(std::string("evdev: no keyboard with LEDs found; ") + kSimHint + ".");
  std::vector<std::unique_ptr<KernelLedDevice>> keyboards;
  bool i8042 = false;
  for (const auto& k : found) {
    int error = 0;
    platform::UniqueFd fd = OpenLedDevice("evdev", k.path, error);
    if (!fd) throw LinkError(Failure("evdev", k.path, error) + "; " + kSimHint + ".");
    keyboards.push_back(std::make_unique<EvdevLeds>(std::move(fd), k.path));
    i8042 = i8042 || k.ps2;
  }
  if (keyboards.size() == 1)
    return KernelLinkOn(std::move(keyboards.front()), i8042, clock, terminalKeys);
  return KernelLinkOn(std::make_unique<EvdevSet>(std::move(keyboards)), i8042, clock, terminalKeys);
}

std::unique_ptr<Link> OpenConsole(const LinkOptions& options, console::Clock& clock,
                                  console::KeySource& terminalKeys) {
  return OpenKernel("console", options.device.empty() ? ProbeEnv().ConsolePath() : options.device,
                    clock, terminalKeys);
}

constexpr BackendInfo kBackends[] = {
    {"sim", "", "a simulated keyboard controller, keyboard and controller (no hardware)", OpenSim,
     ProbeSim, PacedDownloadMs},
    {"evdev", "DEVICE", "a keyboard's input device (named, or every keyboard with LEDs)", OpenEvdev,
     ProbeEvdev, KernelDownloadMs},
    {"console", "TTY", "the Linux virtual console's LED and lock-flag ioctls (/dev/tty0)",
     OpenConsole, ProbeConsole, KernelDownloadMs},
    // Never chosen without being asked for: it takes the keyboard from its driver.
    {"serio", "serioN", "the raw PS/2 keyboard port, at the wire's pace (root only)", OpenSerioLink,
     ProbeSerio, PacedDownloadMs},
    // Never chosen without being asked for until it is proven on real adapters.
    {"hidraw", "/dev/hidrawN",
     "a USB keyboard's LED report through its hidraw node, one acknowledged write per state",
     OpenHidrawLink, ProbeHidraw, HidrawDownloadMs},
};

std::string KnownBackends() {
  std::string list;
  for (const auto& b : kBackends) {
    if (!list.empty()) list += &b == &kBackends[std::size(kBackends) - 1] ? " or " : ", ";
    list += b.name;
    if (*b.device) list += std::string("[:") + b.device + "]";
  }
  return list;
}

}  // namespace

std::span<const BackendInfo> Backends() { return kBackends; }

std::unique_ptr<Link> Link::Open(const LinkOptions& options, console::Clock& clock,
                                 console::KeySource& terminalKeys) {
  for (const auto& b : kBackends)
    if (options.backend == b.name) return b.open(options, clock, terminalKeys);
  if (!options.backend.empty() || !options.device.empty()) {
    const std::string choice =
        options.backend + (options.device.empty() ? "" : ":" + options.device);
    throw LinkError("--link=" + choice + " is not known; use " + KnownBackends() + ".");
  }

  // No choice made: the first of the default paths that opens, else say what was tried and
  // what would help.
  std::string tried, fixes;
  for (const auto& p : DefaultPaths(ProbeEnv())) {
    int error = 0;
    platform::UniqueFd fd = OpenLedDevice(p.backend, p.device, error);
    if (fd) return KernelLinkOn(p.backend, p.device, std::move(fd), clock, terminalKeys);
    tried += (tried.empty() ? "" : ", ") +
             (p.backend + " " + p.device + ": " + WhyNot(p.backend, error));
    const std::string fix = FixFor(ProbeEnv::ThisMachine(), p.backend, p.device, error);
    if (!fix.empty() && fixes.find(fix) == std::string::npos) fixes += "; " + fix;
  }
  if (FindLedKeyboards().empty()) tried = "evdev: no keyboard with LEDs found, " + tried;
  throw LinkError("No keyboard LEDs can be set (" + tried + ")" + fixes + "; " + kSimHint + ".");
}

}  // namespace ledlink
