#pragma once
#include <functional>

#include "console/ports.h"

namespace console {

// The monotonic clock. Sleeps go to absolute deadlines, so a run of small waits does not
// drift; a signal wakes the sleep and ends it with Interrupted.
class MonotonicClock : public Clock {
 public:
  std::int64_t NowUs() override;
  void SleepUntilUs(std::int64_t deadlineUs) override;
  void SleepThroughSignalsUntilUs(std::int64_t deadlineUs) override;
  // Called when a sleep wakes for a change of the terminal's size (TakeResize).
  void OnResize(std::function<void()> redraw) { redraw_ = std::move(redraw); }

 private:
  void Resized();
  std::function<void()> redraw_;
};

}  // namespace console
