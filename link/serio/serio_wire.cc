#include "link/serio/serio_wire.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/led_ports.h"
#include "link/link_error.h"

namespace ledlink {
namespace {

constexpr int kNoAnswer = -1;

}  // namespace

RawKeyboard::RawKeyboard(platform::UniqueFd fd, std::string port, console::Clock& clock,
                         WireTiming timing)
    : fd_(std::move(fd)), port_(std::move(port)), clock_(clock), timing_(timing) {}

// A late acknowledgement of an earlier write, or a key typed since, must not be read as the
// answer to the next command.
void RawKeyboard::Drain() {
  std::uint8_t buf[64];
  for (int rounds = 0; rounds < 16; ++rounds) {
    pollfd p{fd_.Get(), POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    const ssize_t n = read(fd_.Get(), buf, sizeof buf);
    if (n <= 0) return;
    stats_.strayBytes += n;
  }
}

void RawKeyboard::Send(std::uint8_t byte, const char* what) {
  ssize_t n;
  do n = write(fd_.Get(), &byte, 1);
  while (n < 0 && errno == EINTR);
  if (n != 1)
    throw LinkError("serio: writing " + std::string(what) + " to the keyboard on " + port_ +
                    " failed: " + (n < 0 ? std::strerror(errno) : "nothing written") + ".");
}

int RawKeyboard::AwaitAnswer(std::int64_t deadlineUs, const char* what) {
  for (int strays = 0;;) {
    const std::int64_t left = deadlineUs - clock_.NowUs();
    pollfd p{fd_.Get(), POLLIN, 0};
    // A wake-up past the deadline still looks once: the answer may have come in time.
    const int ready = poll(&p, 1, left > 0 ? static_cast<int>((left + 999) / 1000) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0)
      throw LinkError("serio: waiting for the keyboard on " + port_ +
                      " failed: " + std::strerror(errno) + ".");
    if (ready == 0) {
      if (left <= 0) return kNoAnswer;
      // The line was silent for what was left. A clock that did not move meanwhile (virtual
      // time) is brought to the deadline; on the real one this sleeps what poll's rounding
      // left, if anything. The last look above still follows.
      clock_.SleepThroughSignalsUntilUs(deadlineUs);
      continue;
    }
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL) && !(p.revents & POLLIN))
      throw LinkError("serio: the keyboard device of " + port_ + " went away.");
    std::uint8_t b = 0;
    const ssize_t n = read(fd_.Get(), &b, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0)
      throw LinkError("serio: reading from the keyboard on " + port_ +
                      " failed: " + (n < 0 ? std::strerror(errno) : "end of file") + ".");
    if (b == kKeyboardAck || b == kKeyboardResend) return b;
    ++stats_.strayBytes;
    if (++strays > timing_.maxStrayBytes)
      throw LinkError("serio: the keyboard on " + port_ + " sent " + std::to_string(strays) +
                      " bytes but no answer to " + what + ".");
  }
}

std::int64_t RawKeyboard::SetLeds(std::uint8_t state) {
  Drain();
  const std::int64_t start = clock_.NowUs();
  struct Step {
    std::uint8_t byte;
    const char* what;
  };
  const Step steps[] = {{kSetLedsCommand, "the set-LEDs command"},
                        {static_cast<std::uint8_t>(state & 7), "the LED state"}};
  for (const Step& s : steps) {
    for (int attempt = 0;; ++attempt) {
      Send(s.byte, s.what);
      const int answer = AwaitAnswer(clock_.NowUs() + timing_.ackTimeoutUs, s.what);
      if (answer == kKeyboardAck) break;
      if (answer == kNoAnswer)
        throw LinkError("serio: the keyboard on " + port_ + " did not acknowledge " + s.what +
                        " within " + std::to_string(timing_.ackTimeoutUs / 1000) +
                        " ms; check the keyboard cable and the controller.");
      if (attempt >= timing_.maxResends)
        throw LinkError("serio: the keyboard on " + port_ + " still asked for " + s.what +
                        " again after " + std::to_string(timing_.maxResends) + " resends.");
      ++stats_.resends;
    }
  }
  const std::int64_t took = clock_.NowUs() - start;
  ++stats_.writes;
  stats_.wireUs += took;
  if (took > stats_.maxWriteUs) stats_.maxWriteUs = took;
  return took;
}

}  // namespace ledlink
