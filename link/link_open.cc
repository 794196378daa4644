#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "link/hidraw/hidraw_link.h"
#include "link/kernel/console_device.h"
#include "link/kernel/evdev_device.h"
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

std::unique_ptr<Link> KernelLinkOn(const std::string& backend, const std::string& path, int fd,
                                   console::Clock& clock, console::KeySource& terminalKeys) {
  std::unique_ptr<KernelLedDevice> dev;
  if (backend == "console")
    dev = std::make_unique<ConsoleLeds>(fd, path);
  else
    dev = std::make_unique<EvdevLeds>(fd, path);
  // Where the keyboard's interrupts can be counted, each LED write waits for its
  // acknowledgement.
  return std::make_unique<KernelLink>(std::move(dev), clock, terminalKeys,
                                      OpenKeyboardInterrupts());
}

// A named (or the backend's own default) device: opened and checked now, before any screen.
std::unique_ptr<Link> OpenKernel(const std::string& backend, const std::string& path,
                                 console::Clock& clock, console::KeySource& terminalKeys) {
  int error = 0;
  const int fd = OpenLedDevice(backend, path, error);
  if (fd < 0) throw LinkError(Failure(backend, path, error) + "; " + kSimHint + ".");
  return KernelLinkOn(backend, path, fd, clock, terminalKeys);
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
  std::string path = options.device;
  if (path.empty()) {
    const auto found = FindLedKeyboards();
    if (found.empty())
      throw LinkError(std::string("evdev: no keyboard with LEDs found; ") + kSimHint + ".");
    path = found.front().path;
  }
  return OpenKernel("evdev", path, clock, terminalKeys);
}

std::unique_ptr<Link> OpenConsole(const LinkOptions& options, console::Clock& clock,
                                  console::KeySource& terminalKeys) {
  return OpenKernel("console", options.device.empty() ? ProbeEnv().ConsolePath() : options.device,
                    clock, terminalKeys);
}

constexpr BackendInfo kBackends[] = {
    {"sim", "", "a simulated keyboard controller, keyboard and controller (no hardware)", OpenSim,
     ProbeSim, PacedDownloadMs},
    {"evdev", "DEVICE", "the PS/2 keyboard's input device (found by itself, or named)", OpenEvdev,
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
    const int fd = OpenLedDevice(p.backend, p.device, error);
    if (fd >= 0) return KernelLinkOn(p.backend, p.device, fd, clock, terminalKeys);
    tried += (tried.empty() ? "" : ", ") +
             (p.backend + " " + p.device + ": " + WhyNot(p.backend, error));
    const std::string fix = FixFor(ProbeEnv::ThisMachine(), p.backend, p.device, error);
    if (!fix.empty() && fixes.find(fix) == std::string::npos) fixes += "; " + fix;
  }
  if (FindLedKeyboards().empty()) tried = "evdev: no keyboard with LEDs found, " + tried;
  throw LinkError("No keyboard LEDs can be set (" + tried + ")" + fixes + "; " + kSimHint + ".");
}

}  // namespace ledlink
