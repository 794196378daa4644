#pragma once
// Sleeping until a deadline while unwinding from a signal: the clock refuses to sleep then
// (console::Interrupted), but the LEDs a link puts back must still keep their spacing.
#include <cstdint>

#include "console/ports.h"

namespace ledlink {

void SleepUntilEvenInterrupted(console::Clock& clock, std::int64_t deadlineUs);

// Before the user's LEDs go back: the last state stands its least gap first (`spacer` is the
// link's SpacedLedSink), also while a signal unwinds the run.
template <class Spacer>
void WaitOutLastGap(const Spacer& spacer, console::Clock& clock, bool unwinding) {
  const auto end = spacer.lastWriteEndUs();
  if (!end) return;
  const std::int64_t deadline = *end + spacer.spacingUs();
  if (unwinding)
    SleepUntilEvenInterrupted(clock, deadline);
  else
    clock.SleepUntilUs(deadline);
}

}  // namespace ledlink
