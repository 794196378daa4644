#pragma once
// The keyboard's Linux input device: LED states become EV_LED events, Caps Lock last, then
// EV_SYN, in one write() made at real-time priority when the process may have it; the
// kernel's AT keyboard driver sends the set-LEDs command.
#include <string>
#include <vector>

#include "link/kernel/kernel_led_device.h"
#include "platform/unique_fd.h"

namespace ledlink {

class EvdevLeds : public KernelLedDevice {
 public:
  // Takes an open descriptor of `path`.
  EvdevLeds(platform::UniqueFd fd, std::string path);
  ~EvdevLeds() override;
  EvdevLeds(const EvdevLeds&) = delete;
  EvdevLeds& operator=(const EvdevLeds&) = delete;

  std::string Name() const override { return "evdev " + path_; }
  Saved Save() override;
  void ShowLeds(std::uint8_t state, LedPath path) override;
  void Restore(const Saved& saved) override;
  void Grab(bool on) override;
  bool WholeFrames() const override { return realTime_; }

 private:
  void Write(std::uint8_t state);
  bool RealTime(bool on);

  platform::UniqueFd fd_;
  std::string path_;
  std::uint8_t shown_ = 0;
  bool grabbed_ = false;
  int policy_ = 0;  // the process's own scheduling, put back after each write
  int priority_ = 0;
  bool realTime_ = false;
};

// Event devices with Scroll, Num and Caps Lock LEDs, the PS/2 keyboard first.
struct EvdevCandidate {
  std::string path;  // /dev/input/eventN
  std::string name;
  bool ps2 = false;
};
std::vector<EvdevCandidate> FindLedKeyboards(const std::string& sysClassInput = "/sys/class/input",
                                             const std::string& devInput = "/dev/input");

// EVIOCGLED bits (Num 0, Caps 1, Scroll 2) to the set-LEDs byte (Scroll 0, Num 1, Caps 2).
std::uint8_t LedStateFromEvdevBits(unsigned bits);

}  // namespace ledlink
