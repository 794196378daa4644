#pragma once
// The kernel's AT keyboard driver and how we live with it.
//
// The driver merges LED requests that come less than 50 ms apart: a request within 50 ms of the
// previous one is deferred to 50 ms later, and while a deferred request is pending, a new one
// only changes the LEDs that will be sent when it runs. States in between never reach the
// keyboard. `AtkbdMergeModel` reproduces that on any clock; `SpacedLedSink` keeps our writes
// far enough apart that nothing is merged.
#include <cstdint>
#include <optional>

#include "console/ports.h"
#include "link/led_sink.h"

namespace ledlink {

inline constexpr std::int64_t kKernelMergeWindowUs = 50'000;
// The merge window plus a margin for timer granularity and a late work queue.
inline constexpr std::int64_t kKernelSpacingUs = 65'000;

class AtkbdMergeModel : public LedSink {
 public:
  AtkbdMergeModel(console::Clock& clock, LedSink& keyboard) : clock_(clock), keyboard_(keyboard) {}
  void ShowLeds(std::uint8_t state, LedPath path) override;
  // Runs the deferred request if its time has come (or, with `all`, in any case).
  void RunDue(bool all = false);
  int merged = 0;  // requests whose state was overtaken before it was sent

 private:
  console::Clock& clock_;
  LedSink& keyboard_;
  std::optional<std::int64_t> lastRequestUs_;
  std::optional<std::int64_t> pendingAtUs_;
  std::uint8_t wanted_ = 0;
  LedPath path_ = LedPath::Kbc;
  bool pendingUnsent_ = false;
};

// Sleeps before a write until the spacing has passed since the end of the previous write
// (measured after the write returned, so a late wake-up never shortens the next gap).
class SpacedLedSink : public LedSink {
 public:
  SpacedLedSink(console::Clock& clock, LedSink& device, std::int64_t spacingUs = kKernelSpacingUs)
      : clock_(clock), device_(device), spacingUs_(spacingUs) {}
  void ShowLeds(std::uint8_t state, LedPath path) override;
  // A larger gap for the writes that follow (the channel's LedDelay, when above the spacing).
  void SetSpacingUs(std::int64_t us) { spacingUs_ = us; }
  std::int64_t spacingUs() const { return spacingUs_; }
  std::optional<std::int64_t> lastWriteEndUs() const { return lastEndUs_; }
  // A write made past this sink (the restore of the user's LEDs) counts for the spacing too.
  void NoteWriteEnd() { lastEndUs_ = clock_.NowUs(); }

 private:
  console::Clock& clock_;
  LedSink& device_;
  std::int64_t spacingUs_;
  std::optional<std::int64_t> lastEndUs_;
};

}  // namespace ledlink
