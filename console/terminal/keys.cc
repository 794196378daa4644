/*
 * Reads key bytes from the terminal and sleeps when there are none. Pending drains the descriptor
 * into the decoder without blocking; WaitPendingUntil alternates that check with SleepForInput
 * until a code is ready or the deadline passes, and Read builds on it. The decoder's held bytes
 * and settleAtUs_ link the two: a held ESC shortens the sleep so that Drain can settle it on time.
 */
#include "console/terminal/keys.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "console/interrupt.h"

namespace console {
namespace {

[[noreturn]] void TerminalGone() { throw Interrupted(SIGHUP); }

}  // namespace

TerminalKeys::TerminalKeys(int fd, Clock& clock, bool utf8)
    : fd_(fd), clock_(clock), decoder_(utf8) {}

void TerminalKeys::Drain() {
  std::uint8_t buf[256];
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) {
      ThrowIfInterrupted();
      continue;
    }
    if (ready <= 0) break;
    if ((p.revents & POLLIN) == 0) TerminalGone();  // POLLHUP, POLLERR or POLLNVAL alone
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // Readable yet nothing to read: the other end has closed.
    if (n <= 0) TerminalGone();
    for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i]);
    // Each read restarts the silence, so a slow sequence is settled only after a full pause with
    // no bytes.
    settleAtUs_ = clock_.NowUs() + kEscapeSettleUs;
    // A full buffer may mean more is waiting, so only a short read ends the loop.
    if (n < static_cast<ssize_t>(sizeof buf)) break;
  }
  if (decoder_.Holding() && clock_.NowUs() >= settleAtUs_) decoder_.Settle();
}

bool TerminalKeys::Pending() {
  if (!decoder_.HasCode()) Drain();
  return decoder_.HasCode();
}

void TerminalKeys::SleepForInput(std::int64_t wakeUs) {
  // The interrupt signals stay blocked from the last look at the flag until ppoll() sleeps,
  // so a Ctrl-C in between cannot be slept through.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &old);
  if (PendingInterrupt() != 0) {
    // Restored before the throw, or the signals would stay blocked afterwards.
    sigprocmask(SIG_SETMASK, &old, nullptr);
    ThrowIfInterrupted();
  }
  timespec ts{};
  timespec* timeout = nullptr;
  if (wakeUs != kForever) {
    const std::int64_t us = std::max<std::int64_t>(0, wakeUs - clock_.NowUs());
    ts.tv_sec = static_cast<time_t>(us / 1'000'000);
    ts.tv_nsec = static_cast<long>(us % 1'000'000) * 1000;
    timeout = &ts;
  }
  pollfd p{fd_, POLLIN, 0};
  // The old mask applies only during the sleep. The result is not needed, as the caller checks
  // Pending again.
  ppoll(&p, 1, timeout, &old);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  ThrowIfInterrupted();
  if (redraw_ && TakeResize()) redraw_();
}

bool TerminalKeys::WaitPendingUntil(std::int64_t deadlineUs) {
  for (;;) {
    if (Pending()) return true;
    // Checked after Pending, so a key already waiting is reported even when the deadline has
    // passed.
    if (deadlineUs != kForever && clock_.NowUs() >= deadlineUs) return false;
    std::int64_t wake = deadlineUs;
    if (decoder_.Holding() && settleAtUs_ < wake) wake = settleAtUs_;
    SleepForInput(wake);
  }
}

// Gives one code per call: an arrow key takes two, first 0 and then the scan code.
int TerminalKeys::Read() {
  while (!decoder_.HasCode()) WaitPendingUntil(kForever);
  return decoder_.PopCode();
}

}  // namespace console
