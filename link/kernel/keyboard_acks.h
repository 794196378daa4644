#pragma once
// The PS/2 keyboard's acknowledgements, as the kernel counts them: every byte the keyboard
// sends (its 0xFA after the set-LEDs command and after the LED byte, and any scan code) is one
// interrupt of the i8042 keyboard line in /proc/interrupts. A state has reached the keyboard
// when the count has risen by two since it was written, whenever the driver's work got to run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/ports.h"
#include "link/led_sink.h"

namespace ledlink {

class InterruptCounter {
 public:
  virtual ~InterruptCounter() = default;
  // The keyboard line's count so far; nothing when it cannot be read.
  virtual std::optional<std::uint64_t> Count() = 0;
};

// The sum over all CPUs of IRQ 1 when its line names i8042; nothing when there is no such line.
std::optional<std::uint64_t> KeyboardInterruptsIn(const std::string& procInterruptsText);

// /proc/interrupts, or null when it has no i8042 keyboard line (no PS/2 keyboard port).
std::unique_ptr<InterruptCounter> OpenKeyboardInterrupts(
    const std::string& path = "/proc/interrupts");

// Holds each write back until the keyboard acknowledged the previous one (two more
// interrupts), so a driver work that runs late delays the transfer instead of merging a state
// away. A wait that ends without the acknowledgements (a keyboard elsewhere than the i8042
// line, a count that cannot be read) turns the waiting off for good.
class AckedLedSink : public LedSink {
 public:
  static constexpr std::int64_t kAckTimeoutUs = 2'000'000;
  static constexpr std::int64_t kPollUs = 2'000;

  AckedLedSink(console::Clock& clock, LedSink& device, std::unique_ptr<InterruptCounter> counter)
      : clock_(clock), device_(device), counter_(std::move(counter)) {}
  void ShowLeds(std::uint8_t state, LedPath path) override;
  // Waits for the last write's acknowledgements (before the user's LEDs are put back).
  void AwaitLast();
  // The next write is not one to wait for (made past this sink).
  void Forget() { pendingFrom_.reset(); }
  bool active() const { return counter_ != nullptr; }
  int waits = 0;  // writes that had to wait for the keyboard

 private:
  console::Clock& clock_;
  LedSink& device_;
  std::unique_ptr<InterruptCounter> counter_;
  std::optional<std::uint64_t> pendingFrom_;
};

}  // namespace ledlink
