/*
 * Sleeps to a deadline on the given clock and, if that throws Interrupted, finishes the remainder
 * with nanosleep, which resumes with the unslept time after a signal.
 */
#include "link/quiet_sleep.h"

#include <time.h>

#include <cerrno>

#include "console/interrupt.h"

namespace ledlink {

void SleepUntilEvenInterrupted(console::Clock& clock, std::int64_t deadlineUs) {
  try {
    clock.SleepUntilUs(deadlineUs);
    return;
  } catch (const console::Interrupted&) {
  }
  const std::int64_t left = deadlineUs - clock.NowUs();
  if (left <= 0) return;
  timespec ts{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace ledlink
