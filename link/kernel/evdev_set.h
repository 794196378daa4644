#pragma once
// Every keyboard with lock LEDs at once, as the console drives them: `--link=evdev` without a
// device, so the state reaches the controller behind whichever keyboard it sits. Each state
// goes to every keyboard in turn; each keyboard gets its own LEDs back.
#include <memory>
#include <string>
#include <vector>

#include "link/kernel/kernel_led_device.h"

namespace ledlink {

class EvdevSet : public KernelLedDevice {
 public:
  // At least one keyboard; the PS/2 one first.
  explicit EvdevSet(std::vector<std::unique_ptr<KernelLedDevice>> keyboards);

  std::string Name() const override;
  // The first keyboard's LEDs; every keyboard's own are kept for Restore.
  Saved Save() override;
  void ShowLeds(std::uint8_t state, LedPath path) override;
  void Restore(const Saved& saved) override;
  void Grab(bool on) override;
  bool WholeFrames() const override;

 private:
  std::vector<std::unique_ptr<KernelLedDevice>> keyboards_;
  std::vector<Saved> saved_;
};

}  // namespace ledlink
