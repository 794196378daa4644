/*
 * Tells monotonic time in microseconds and sleeps to absolute deadlines. The normal sleep looks
 * for interrupts and size changes before it starts and whenever a signal wakes it, and for
 * interrupts once more at its end.
 */
#include "console/real_clock.h"

#include <cerrno>
#include <ctime>

#include "console/interrupt.h"

namespace console {

std::int64_t MonotonicClock::NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void MonotonicClock::Resized() {
  // redraw_ is tested first: without a callback the noted size change is not used up.
  if (redraw_ && TakeResize()) redraw_();
}

void MonotonicClock::SleepUntilUs(std::int64_t deadlineUs) {
  ThrowIfInterrupted();
  Resized();
  // kForever is cut to one hour from now, so such a sleep does return.
  if (deadlineUs == kForever) deadlineUs = NowUs() + 3600LL * 1000000;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(deadlineUs / 1000000);
  ts.tv_nsec = static_cast<long>(deadlineUs % 1000000) * 1000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    ThrowIfInterrupted();
    Resized();
  }
  ThrowIfInterrupted();
}

void MonotonicClock::SleepThroughSignalsUntilUs(std::int64_t deadlineUs) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(deadlineUs / 1000000);
  ts.tv_nsec = static_cast<long>(deadlineUs % 1000000) * 1000;
  // ts is an absolute time, so going back to sleep after a signal does not lengthen the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace console
