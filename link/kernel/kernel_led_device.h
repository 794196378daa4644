#pragma once
// A Linux device through which the kernel sets the keyboard LEDs.
#include <cstdint>
#include <string>

#include "link/led_sink.h"

namespace ledlink {

class KernelLedDevice : public LedSink {
 public:
  // What `Restore` brings back: the LEDs, and for the console its lock flags.
  struct Saved {
    std::uint8_t leds = 0;
    std::uint8_t flags = 0;
  };

  virtual std::string Name() const = 0;
  // Reads the present LEDs (and lock flags) in the bit order of the set-LEDs byte.
  virtual Saved Save() = 0;
  // Sets a state; throws LinkError when the device fails (unplugged, taken away).
  void ShowLeds(std::uint8_t state, LedPath path) override = 0;
  // Gives the LEDs back as they were and LED control back to the system.
  virtual void Restore(const Saved& saved) = 0;
  // Holds the device for ourselves during a transfer, so nobody else changes the LEDs.
  virtual void Grab(bool) {}
  // The kernel sees each state's LED changes before its keyboard work can run (see
  // kernel_spacing.h); otherwise the writes need the wider spacing.
  virtual bool WholeFrames() const { return true; }
};

}  // namespace ledlink
