#pragma once
#include "console/ports.h"

namespace console {

// The monotonic clock. Sleeps go to absolute deadlines, so a run of small waits does not
// drift; a signal wakes the sleep and ends it with Interrupted.
class MonotonicClock : public Clock {
 public:
  std::int64_t NowUs() override;
  void SleepUntilUs(std::int64_t deadlineUs) override;
};

}  // namespace console
