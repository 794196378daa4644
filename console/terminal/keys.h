#pragma once
// Keys read straight from the tty (not through curses, so they can be read before the first
// screen is drawn), decoded to DOS codes. Waiting sleeps in ppoll() to the deadline.
#include <cstdint>
#include <functional>

#include "console/ports.h"
#include "console/terminal/key_decoder.h"

namespace console {

// How long the terminal may pause inside an escape sequence before what came is taken as
// it stands (an ESC alone is the ESC key).
inline constexpr std::int64_t kEscapeSettleUs = 25'000;

class TerminalKeys : public KeySource {
 public:
  // `fd` in key mode (TerminalTty::EnterKeyMode): reads return at once.
  TerminalKeys(int fd, Clock& clock, bool utf8);

  bool Pending() override;
  // Wakes for a signal: SIGINT, SIGTERM, SIGHUP end the wait with Interrupted. A terminal
  // that has gone away (hang-up, end of input) ends it with Interrupted(SIGHUP) too.
  bool WaitPendingUntil(std::int64_t deadlineUs) override;
  int Read() override;
  // Called when a wait wakes for a change of the terminal's size (TakeResize).
  void OnResize(std::function<void()> redraw) { redraw_ = std::move(redraw); }

 private:
  // Reads every byte the tty holds into the decoder; settles a held sequence whose time is up.
  void Drain();
  void SleepForInput(std::int64_t wakeUs);

  int fd_;
  Clock& clock_;
  TerminalKeyDecoder decoder_;
  std::int64_t settleAtUs_ = 0;
  std::function<void()> redraw_;
};

}  // namespace console
