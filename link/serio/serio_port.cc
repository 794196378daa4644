/*
 * Locates keyboard ports in a serio tree, hands them between drivers, and reads or sets their lock
 * LEDs. SerioPort holds just the roots and a name, so lookups go to the tree afresh and a device
 * path obtained before a Bind may be stale after it. The LED calls walk from the port to its input
 * device and on to the event device, falling back to LED class files when that route fails.
 * Lookups that find nothing give an empty string, while a failed Bind throws LinkError.
 */
#include "link/serio/serio_port.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "link/kernel/evdev_device.h"
#include "link/led_channel.h"
#include "link/link_error.h"
#include "platform/unique_fd.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;

fs::path DevicesDir(const SerioRoots& roots) { return fs::path(roots.sys) / "bus/serio/devices"; }

// A file that cannot be opened gives an empty string, the same as an empty first line; callers
// treat both as no value.
std::string ReadLine(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  return line;
}

// The first entry of `dir` whose name starts with `prefix`, in name order.
std::string FirstEntry(const fs::path& dir, const std::string& prefix) {
  // With the error code, a missing directory yields an empty range instead of an exception, so the
  // result is simply "". The order is that of strings, not numbers: event10 comes before event9.
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(prefix, 0) == 0) names.push_back(n);
  }
  if (names.empty()) return "";
  return *std::min_element(names.begin(), names.end());
}

struct LedFile {
  const char* suffix;  // of the LED class device: inputN::capslock
  std::uint8_t state;
  unsigned short code;
};
constexpr LedFile kLedFiles[] = {{"::scrolllock", kScrollLock, LED_SCROLLL},
                                 {"::numlock", kNumLock, LED_NUML},
                                 {"::capslock", kCapsLock, LED_CAPSL}};

std::string LedClassDir(const fs::path& inputDir, const char* suffix) {
  std::error_code ec;
  const std::string s = suffix;
  for (const auto& e : fs::directory_iterator(inputDir, ec)) {
    const std::string n = e.path().filename().string();
    // The name must be longer than the suffix, which also keeps the subtraction from wrapping. For
    // input3::capslock, 16 characters against 10, the comparison starts at position 6.
    if (n.size() > s.size() && n.compare(n.size() - s.size(), s.size(), s) == 0)
      return e.path().string();
  }
  return "";
}

// Retries only when a signal interrupted the write. A short count is reported as failure rather
// than continued, because a driver name or a batch of events has to arrive in one write.
bool WriteAll(int fd, const void* data, std::size_t size) {
  ssize_t n;
  do n = write(fd, data, size);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(size);
}

}  // namespace

bool SerioBusPresent(const SerioRoots& roots) {
  std::error_code ec;
  return fs::is_directory(DevicesDir(roots), ec);
}

bool SerioDriverAvailable(const SerioRoots& roots, const std::string& driver) {
  std::error_code ec;
  return fs::is_directory(fs::path(roots.sys) / "bus/serio/drivers" / driver, ec);
}

std::vector<std::string> FindI8042KeyboardPorts(const SerioRoots& roots) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(DevicesDir(roots), ec)) {
    const std::string name = e.path().filename().string();
    // The match is on the start of the description, so trailing text is accepted; a port without a
    // readable description gives "" and is passed over.
    if (ReadLine(e.path() / "description").rfind(kI8042KeyboardDescription, 0) == 0)
      found.push_back(name);
  }
  // Directory iteration has no defined order, so sorting makes the result repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

std::string SerioPort::Dir() const { return (DevicesDir(roots_) / name_).string(); }
std::string SerioPort::DrvctlPath() const { return Dir() + "/drvctl"; }
std::string SerioPort::DriverLinkPath() const { return Dir() + "/driver"; }

bool SerioPort::Exists() const {
  std::error_code ec;
  return fs::is_directory(Dir(), ec);
}

std::string SerioPort::Description() const { return ReadLine(fs::path(Dir()) / "description"); }

std::string SerioPort::Driver() const {
  std::error_code ec;
  // The link's last component is the driver's name: a target ending in drivers/atkbd gives atkbd.
  // An unbound port has no link, so the read fails and the result is empty.
  const fs::path target = fs::read_symlink(DriverLinkPath(), ec);
  if (ec) return "";
  return target.filename().string();
}

void SerioPort::Bind(const std::string& driver, std::int64_t timeoutUs,
                     console::Clock& clock) const {
  const std::string path = DrvctlPath();
  platform::UniqueFd fd(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (!fd) throw LinkError("serio: cannot open " + path + ": " + std::strerror(errno) + ".");
  const bool written = WriteAll(fd.Get(), driver.data(), driver.size());
  // Saved before the descriptor is closed, since closing may overwrite errno.
  const int err = errno;
  fd.Reset();
  if (!written)
    throw LinkError("serio: the kernel refused to bind " + driver + " to " + name_ + " (" +
                    std::strerror(err) + ").");
  // The kernel binds before the write returns; a slower bind (a test's fake tree) shows here.
  const std::int64_t until = clock.NowUs() + timeoutUs;
  // The driver is looked at before the clock, so even a zero timeout gets one look. With 5000 us
  // and sleeps that end on time, the looks fall at 0, 1000 and so on up to 5000, and then it
  // throws.
  while (Driver() != driver) {
    if (clock.NowUs() >= until)
      throw LinkError("serio: " + name_ + " did not go to " + driver + " (its driver is " +
                      (Driver().empty() ? std::string("none") : Driver()) + ").");
    clock.SleepThroughSignalsUntilUs(clock.NowUs() + 1000);
  }
}

std::string SerioPort::RawDevicePath() const {
  // serio_raw registers a misc device whose parent is the port.
  std::string misc = FirstEntry(fs::path(Dir()) / "misc", "serio_raw");
  if (misc.empty()) return "";
  return (fs::path(roots_.dev) / misc).string();
}

std::string SerioPort::InputDeviceDir() const {
  const fs::path inputs = fs::path(Dir()) / "input";
  const std::string input = FirstEntry(inputs, "input");
  return input.empty() ? "" : (inputs / input).string();
}

std::string SerioPort::EventDevicePath() const {
  const std::string input = InputDeviceDir();
  if (input.empty()) return "";
  const std::string event = FirstEntry(input, "event");
  if (event.empty()) return "";
  return (fs::path(roots_.dev) / "input" / event).string();
}

std::optional<std::uint8_t> SerioPort::ReadLeds() const {
  const std::string event = EventDevicePath();
  if (!event.empty()) {
    platform::UniqueFd fd(open(event.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd) {
      unsigned char bits[8] = {};
      // EVIOCGLED returns the number of bytes copied, so zero or more means success. The three
      // lock LEDs have codes 0 to 2 and so lie in the first byte, but in evdev's order, hence the
      // conversion.
      const bool ok = ioctl(fd.Get(), EVIOCGLED(sizeof bits), bits) >= 0;
      fd.Reset();
      if (ok) return LedStateFromEvdevBits(bits[0]);
    }
  }
  const std::string input = InputDeviceDir();
  if (input.empty()) return std::nullopt;
  std::uint8_t state = 0;
  for (const LedFile& f : kLedFiles) {
    const std::string dir = LedClassDir(input, f.suffix);
    // One missing or unreadable LED voids the whole answer, so a caller never takes a partial
    // state for the real one.
    if (dir.empty()) return std::nullopt;
    const std::string value = ReadLine(fs::path(dir) / "brightness");
    if (value.empty()) return std::nullopt;
    // Brightness is a level, so anything other than "0" counts as lit.
    if (value != "0") state |= f.state;
  }
  return state;
}

bool SerioPort::WriteLeds(std::uint8_t state) const {
  const std::string event = EventDevicePath();
  if (!event.empty()) {
    // Appending changes nothing for the device; a plain file standing in for it keeps each write.
    platform::UniqueFd fd(open(event.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC));
    if (fd) {
      // All three: the input core passes on only the ones that change.
      input_event ev[4] = {};
      for (int i = 0; i < 3; ++i) {
        ev[i].type = EV_LED;
        ev[i].code = kLedFiles[i].code;
        ev[i].value = (state & kLedFiles[i].state) ? 1 : 0;
      }
      ev[3].type = EV_SYN;
      ev[3].code = SYN_REPORT;
      const bool ok = WriteAll(fd.Get(), ev, sizeof ev);
      fd.Reset();
      if (ok) return true;
    }
  }
  const std::string input = InputDeviceDir();
  if (input.empty()) return false;
  bool all = true;
  for (const LedFile& f : kLedFiles) {
    const std::string dir = LedClassDir(input, f.suffix);
    std::ofstream out(fs::path(dir) / "brightness");
    out << ((state & f.state) ? "1" : "0");
    // Pushes the digit out now; otherwise a refused write would surface only in the destructor,
    // after good() was asked.
    out.flush();
    all = all && !dir.empty() && out.good();
  }
  return all;
}

}  // namespace ledlink
