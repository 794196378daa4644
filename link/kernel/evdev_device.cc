#include "link/kernel/evdev_device.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "link/led_channel.h"
#include "link/link_error.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPs2Name = "AT Translated Set 2 keyboard";
constexpr const char* kPs2Phys = "isa0060/serio0/input0";
constexpr const char* kPs2ByPath = "by-path/platform-i8042-serio-0-event-kbd";
constexpr unsigned kBusI8042 = 0x11;

std::string ReadLine(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  return line;
}

// The capability bitmap is written as hexadecimal words, most significant first; the lock
// LEDs are bits 0 to 2 of the last word.
bool HasLockLeds(const std::string& caps) {
  const auto end = caps.find_last_not_of(" \n");
  if (end == std::string::npos) return false;
  const auto space = caps.find_last_of(' ', end);
  const std::string word = caps.substr(space == std::string::npos ? 0 : space + 1, end + 1);
  const unsigned long bits = std::strtoul(word.c_str(), nullptr, 16);
  return (bits & 7) == 7;
}

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

std::uint8_t LedStateFromEvdevBits(unsigned bits) {
  std::uint8_t s = 0;
  if (bits & (1u << LED_SCROLLL)) s |= kScrollLock;
  if (bits & (1u << LED_NUML)) s |= kNumLock;
  if (bits & (1u << LED_CAPSL)) s |= kCapsLock;
  return s;
}

std::vector<EvdevCandidate> FindLedKeyboards(const std::string& sysClassInput,
                                             const std::string& devInput) {
  std::vector<EvdevCandidate> found;
  std::error_code ec;
  std::string byPathTarget;
  const fs::path byPath = fs::path(devInput) / kPs2ByPath;
  if (fs::is_symlink(byPath, ec)) byPathTarget = fs::canonical(byPath, ec).filename().string();
  for (const auto& entry : fs::directory_iterator(sysClassInput, ec)) {
    const std::string node = entry.path().filename().string();
    if (node.rfind("event", 0) != 0) continue;
    const fs::path dev = entry.path() / "device";
    if (!HasLockLeds(ReadLine(dev / "capabilities" / "led"))) continue;
    EvdevCandidate c;
    c.path = (fs::path(devInput) / node).string();
    c.name = ReadLine(dev / "name");
    const unsigned bus =
        static_cast<unsigned>(std::strtoul(ReadLine(dev / "id" / "bustype").c_str(), nullptr, 16));
    c.ps2 = node == byPathTarget ||
            (bus == kBusI8042 && (c.name == kPs2Name || ReadLine(dev / "phys") == kPs2Phys));
    found.push_back(std::move(c));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const EvdevCandidate& a, const EvdevCandidate& b) {
                     if (a.ps2 != b.ps2) return a.ps2;
                     return a.path < b.path;
                   });
  return found;
}

EvdevLeds::EvdevLeds(platform::UniqueFd fd, std::string path)
    : fd_(std::move(fd)), path_(std::move(path)) {
  sched_param p{};
  policy_ = sched_getscheduler(0);
  if (policy_ >= 0 && sched_getparam(0, &p) == 0) priority_ = p.sched_priority;
  // Tried once: without CAP_SYS_NICE (or an RLIMIT_RTPRIO) the writes are spaced wider.
  realTime_ = policy_ >= 0 && RealTime(true) && RealTime(false);
}

// The evdev write hands the events to the input core one by one and may reschedule between
// them. The AT driver's work, queued by the first event, runs on this CPU; at a real-time
// priority no such reschedule lets it start before the frame's last event is in.
bool EvdevLeds::RealTime(bool on) {
  sched_param p{};
  p.sched_priority = on ? 1 : priority_;
  if (!on) return sched_setscheduler(0, policy_, &p) == 0;
  if (policy_ == SCHED_FIFO || policy_ == SCHED_RR) return true;  // real-time already
  return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0;
}

EvdevLeds::~EvdevLeds() {
  if (grabbed_) ioctl(fd_.Get(), EVIOCGRAB, 0);
}

KernelLedDevice::Saved EvdevLeds::Save() {
  unsigned char bits[8] = {};
  if (ioctl(fd_.Get(), EVIOCGLED(sizeof bits), bits) < 0)
    throw LinkError("Cannot read the keyboard LEDs from " + path_ + ": " + ErrnoText() + ".");
  shown_ = LedStateFromEvdevBits(bits[0]);
  return {shown_, 0};
}

void EvdevLeds::Write(std::uint8_t state) {
  state &= 7;
  struct Bit {
    std::uint8_t state;
    unsigned short code;
  };
  // Caps Lock, the phase, goes last, so the data bits are in place when it changes.
  static constexpr Bit kOrder[] = {
      {kScrollLock, LED_SCROLLL}, {kNumLock, LED_NUML}, {kCapsLock, LED_CAPSL}};
  input_event events[4] = {};
  int count = 0;
  for (const Bit& b : kOrder) {
    if (((state ^ shown_) & b.state) == 0) continue;
    events[count].type = EV_LED;
    events[count].code = b.code;
    events[count].value = (state & b.state) ? 1 : 0;
    ++count;
  }
  if (count == 0) return;
  events[count].type = EV_SYN;
  events[count].code = SYN_REPORT;
  ++count;
  const auto bytes = static_cast<ssize_t>(sizeof(input_event) * static_cast<std::size_t>(count));
  ssize_t written;
  const bool raised = realTime_ && RealTime(true);
  do written = write(fd_.Get(), events, static_cast<std::size_t>(bytes));
  while (written < 0 && errno == EINTR);
  const int writeErrno = errno;
  if (raised) RealTime(false);
  errno = writeErrno;
  if (written != bytes)
    throw LinkError("Setting the keyboard LEDs through " + path_ +
                    " failed: " + (written < 0 ? ErrnoText() : std::string("short write")) + ".");
  shown_ = state;
}

void EvdevLeds::ShowLeds(std::uint8_t state, LedPath) { Write(state); }

void EvdevLeds::Restore(const Saved& saved) { Write(saved.leds); }

void EvdevLeds::Grab(bool on) {
  if (on == grabbed_) return;
  // Without the grab the transfer still works; another program could only disturb it.
  if (ioctl(fd_.Get(), EVIOCGRAB, on ? 1 : 0) == 0 || !on) grabbed_ = on;
}

}  // namespace ledlink
