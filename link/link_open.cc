#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "link/console_device.h"
#include "link/evdev_device.h"
#include "link/kernel_link.h"
#include "link/link.h"
#include "link/serio_link.h"
#include "link/sim_link.h"

namespace ledlink {
namespace {

constexpr const char* kDefaultConsole = "/dev/tty0";
constexpr const char* kSimHint = "use --link=sim to try without a controller";

std::string WhyNot(int err) {
  if (err == EACCES || err == EPERM) return "permission denied";
  if (err == ENOENT) return "not found";
  return std::strerror(err);
}

int OpenForWriting(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM)) fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  return fd;
}

// Empty on success, else why it failed.
std::string TryEvdev(const std::string& path, std::unique_ptr<KernelLedDevice>& out) {
  const int fd = OpenForWriting(path);
  if (fd < 0) return WhyNot(errno);
  out = std::make_unique<EvdevLeds>(fd, path);
  return "";
}

std::string TryConsole(const std::string& path, std::unique_ptr<KernelLedDevice>& out) {
  const int fd = OpenForWriting(path);
  if (fd < 0) return WhyNot(errno);
  // Setting the flags it already has proves we may change them.
  char flags = 0;
  if (ioctl(fd, KDGKBLED, &flags) < 0 || ioctl(fd, KDSKBLED, static_cast<unsigned long>(flags)) < 0) {
    const int err = errno;
    close(fd);
    return err == ENOTTY || err == EINVAL ? "not a virtual console" : WhyNot(err);
  }
  out = std::make_unique<ConsoleLeds>(fd, path);
  return "";
}

class OpenedSimLink : public SimLink {
 public:
  using SimLink::SimLink;
  // The terminal is back to normal by now (the link was opened before it was taken).
  ~OpenedSimLink() override {
    const std::string fault = FaultLine();
    if (!fault.empty()) std::cerr << "sim: the controller received a faulty image: " << fault << '\n';
  }
};

// Num Lock on: what most users have at their keyboard while they run the tools.
constexpr std::uint8_t kDefaultUserLeds = kNumLock;

// Where the keyboard's interrupts can be counted, each LED write waits for its acknowledgement.
std::unique_ptr<Link> KernelLinkOn(std::unique_ptr<KernelLedDevice> dev, console::Clock& clock,
                                   console::KeySource& terminalKeys) {
  return std::make_unique<KernelLink>(std::move(dev), clock, terminalKeys, OpenKeyboardInterrupts());
}

SimOptions SimOptionsFrom(const platform::CommandLine& cl) {
  SimOptions o;
  if (auto a = cl.Value("sim-answer")) {
    if (*a == "backspace")
      o.answer = console::kBackspace;
    else if (*a == "none")
      o.answer = kNoAnswer;
    else if (*a != "enter")
      throw LinkError("--sim-answer takes enter, backspace or none, not \"" + *a + "\".");
  }
  o.userLeds = kDefaultUserLeds;
  if (auto l = cl.Value("sim-leds")) {
    if (l->size() != 1 || (*l)[0] < '0' || (*l)[0] > '7')
      throw LinkError("--sim-leds takes a number from 0 to 7, not \"" + *l + "\".");
    o.userLeds = static_cast<std::uint8_t>((*l)[0] - '0');
  }
  if (auto f = cl.Value("sim-out")) o.outFile = *f;
  if (auto f = cl.Value("sim-trace")) o.traceFile = *f;
  return o;
}


// Each backend opens its named device, or its default one when none is named.
std::unique_ptr<Link> OpenSim(const std::string& device, const platform::CommandLine& cl,
                              console::Clock& clock, console::KeySource& terminalKeys) {
  if (!device.empty()) throw LinkError("--link=sim takes no device.");
  return std::make_unique<OpenedSimLink>(clock, terminalKeys, SimOptionsFrom(cl));
}

std::unique_ptr<Link> OpenEvdev(const std::string& device, const platform::CommandLine&,
                                console::Clock& clock, console::KeySource& terminalKeys) {
  std::string path = device;
  if (path.empty()) {
    const auto found = FindLedKeyboards();
    if (found.empty()) throw LinkError(std::string("evdev: no keyboard with LEDs found; ") + kSimHint + ".");
    path = found.front().path;
  }
  std::unique_ptr<KernelLedDevice> dev;
  const std::string why = TryEvdev(path, dev);
  if (!why.empty()) throw LinkError("evdev " + path + ": " + why + "; " + kSimHint + ".");
  return KernelLinkOn(std::move(dev), clock, terminalKeys);
}

std::unique_ptr<Link> OpenConsole(const std::string& device, const platform::CommandLine&,
                                  console::Clock& clock, console::KeySource& terminalKeys) {
  const std::string path = device.empty() ? kDefaultConsole : device;
  std::unique_ptr<KernelLedDevice> dev;
  const std::string why = TryConsole(path, dev);
  if (!why.empty()) throw LinkError("console " + path + ": " + why + "; " + kSimHint + ".");
  return KernelLinkOn(std::move(dev), clock, terminalKeys);
}

constexpr BackendInfo kBackends[] = {
    {"sim", "", "a simulated keyboard controller, keyboard and controller (no hardware)", OpenSim},
    {"evdev", "DEVICE", "the PS/2 keyboard's input device (found by itself, or named)", OpenEvdev},
    {"console", "TTY", "the Linux virtual console's LED and lock-flag ioctls (/dev/tty0)",
     OpenConsole},
    // Never chosen without being asked for: it takes the keyboard from its driver.
    {"serio", "serioN", "the raw PS/2 keyboard port, at the wire's pace (root only)",
     [](const std::string& port, const platform::CommandLine& cl, console::Clock& clock,
        console::KeySource& keys) { return OpenSerioLink(cl, port, clock, keys); }},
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

std::unique_ptr<Link> Link::Open(const platform::CommandLine& cl, console::Clock& clock,
                                 console::KeySource& terminalKeys) {
  const std::string choice = cl.Value("link").value_or("");
  const auto colon = choice.find(':');
  const std::string name = choice.substr(0, colon);
  const std::string device = colon == std::string::npos ? "" : choice.substr(colon + 1);

  for (const auto& b : kBackends)
    if (name == b.name) return b.open(device, cl, clock, terminalKeys);
  if (!choice.empty() || cl.Has("link"))
    throw LinkError("--link=" + choice + " is not known; use " + KnownBackends() + ".");

  // No choice made: the console, else the keyboard's input device, else say what was tried.
  // The console comes first: its tasklet hands the AT driver a whole frame without any help,
  // where the input device needs real-time priority for that (see kernel_spacing.h).
  std::unique_ptr<KernelLedDevice> dev;
  std::string tried;
  bool denied = false;
  std::string why = TryConsole(kDefaultConsole, dev);
  if (why.empty()) return KernelLinkOn(std::move(dev), clock, terminalKeys);
  denied = why == "permission denied";
  tried = std::string("console ") + kDefaultConsole + ": " + why;
  const auto found = FindLedKeyboards();
  if (found.empty()) tried += ", evdev: no keyboard with LEDs found";
  for (const auto& c : found) {
    why = TryEvdev(c.path, dev);
    if (why.empty()) return KernelLinkOn(std::move(dev), clock, terminalKeys);
    denied = denied || why == "permission denied";
    tried += ", evdev " + c.path + ": " + why;
  }
  const std::string advice = denied ? "run as root, or give your user write access to " + std::string(kDefaultConsole) +
                                          " or the keyboard's event device (the input group); or "
                                    : "";
  throw LinkError("No keyboard LEDs can be set (" + tried + "); " + advice + kSimHint + ".");
}

}  // namespace ledlink
