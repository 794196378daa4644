#pragma once
// The keyboard's Linux input device: LED states become EV_LED events, Caps Lock last, then
// EV_SYN; the kernel's AT keyboard driver sends the set-LEDs command.
#include <string>
#include <vector>

#include "link/kernel_led_device.h"

namespace ledlink {

class EvdevLeds : public KernelLedDevice {
 public:
  // Takes an open descriptor of `path`.
  EvdevLeds(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~EvdevLeds() override;
  EvdevLeds(const EvdevLeds&) = delete;
  EvdevLeds& operator=(const EvdevLeds&) = delete;

  std::string Name() const override { return "evdev " + path_; }
  Saved Save() override;
  void ShowLeds(std::uint8_t state, LedPath path) override;
  void Restore(const Saved& saved) override;
  void Grab(bool on) override;

 private:
  void Write(std::uint8_t state);

  int fd_;
  std::string path_;
  std::uint8_t shown_ = 0;
  bool grabbed_ = false;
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
