#pragma once
// The Linux virtual console's keyboard: the lock flags (which the kernel shows on the LEDs, as
// the BIOS does after its poll) and the LEDs set directly.
#include <string>

#include "link/kernel/kernel_led_device.h"
#include "platform/unique_fd.h"

namespace ledlink {

class ConsoleLeds : public KernelLedDevice {
 public:
  ConsoleLeds(platform::UniqueFd fd, std::string path)
      : fd_(std::move(fd)), path_(std::move(path)) {}
  ConsoleLeds(const ConsoleLeds&) = delete;
  ConsoleLeds& operator=(const ConsoleLeds&) = delete;

  std::string Name() const override { return "console " + path_; }
  Saved Save() override;
  // BIOS path: the lock flags; keyboard-controller path: the LEDs themselves.
  void ShowLeds(std::uint8_t state, LedPath path) override;
  // The lock flags as they were, and LED control back to the console.
  void Restore(const Saved& saved) override;

  // The present lock flags and LEDs, for probing and tests.
  std::uint8_t ReadFlags();
  std::uint8_t ReadLeds();

 private:
  platform::UniqueFd fd_;
  std::string path_;
  std::uint8_t defaultFlags_ = 0;  // the high nibble of KDGKBLED, kept as it was
};

}  // namespace ledlink
