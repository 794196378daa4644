#pragma once
// A link through a kernel LED device (evdev or console). The channels' keyboard-controller and
// BIOS operations run against a keyboard model that answers at once; the LED states it takes
// go to the device, spaced so the kernel's AT keyboard driver merges none of them, and, where
// the keyboard's interrupts can be counted, each only after the keyboard acknowledged the one
// before. During a transfer the device is held for us alone; afterwards, and on every way out,
// the user's LEDs come back.
#include <memory>
#include <optional>
#include <vector>

#include "console/ports.h"
#include "link/kernel/keyboard_acks.h"
#include "link/kernel/kernel_led_device.h"
#include "link/kernel/kernel_spacing.h"
#include "link/keyboard_model.h"
#include "link/link.h"

namespace ledlink {

class KernelLink : public Link, public TransferObserver {
 public:
  KernelLink(std::unique_ptr<KernelLedDevice> device, console::Clock& clock,
             console::KeySource& terminalKeys,
             std::unique_ptr<InterruptCounter> keyboardAcks = nullptr);
  ~KernelLink() override;

  console::KeySource& keys() override { return keys_; }
  std::unique_ptr<LedChannel> NewChannel(Controller which) override;
  std::string Describe() const override { return device_->Name(); }

  void TransferBegins() override;
  void TransferEnds(bool unwinding) override;

  // One LED state from a channel whose `LedDelay` is `ledDelayMs`.
  void Write(std::uint8_t state, LedPath path, std::int16_t ledDelayMs);

 private:
  struct ChannelParts;
  // Writes straight to the device and remembers what the LEDs show.
  class Tracker : public LedSink {
   public:
    explicit Tracker(KernelLedDevice& device) : device_(device) {}
    void ShowLeds(std::uint8_t state, LedPath path) override {
      device_.ShowLeds(state, path);
      shown = state & 7;
    }
    std::uint8_t shown = 0;

   private:
    KernelLedDevice& device_;
  };

  void SaveOnce();
  void RestoreNow(bool unwinding);

  std::unique_ptr<KernelLedDevice> device_;
  console::Clock& clock_;
  console::KeySource& keys_;
  Tracker tracker_;
  AckedLedSink acked_;
  SpacedLedSink spacer_;
  std::optional<KernelLedDevice::Saved> saved_;
  bool changed_ = false;  // the LEDs differ from what the user had
  std::vector<std::unique_ptr<ChannelParts>> channels_;
};

}  // namespace ledlink
