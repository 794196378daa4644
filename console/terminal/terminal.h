#pragma once
// The console of a real run: the screen model shown in the terminal through ncursesw, keys read
// from the tty with DOS semantics, the monotonic clock, and a tone on the speaker (or the bell).
//
// Nothing touches the terminal before the first screen is drawn, and the terminal is put back
// as it was found on every way out: the destructor, an exception unwinding past the session,
// SIGINT/SIGTERM/SIGHUP (the waits throw Interrupted, main destroys the session), and exit()
// or std::terminate while a session is still alive.
//
//   if (auto refusal = console::TerminalSession::Check("k7rload")) {
//     std::cerr << *refusal << '\n';
//     return 1;
//   }
//   console::TerminalSession session;
//   RunFlow(session.console());
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/ports.h"
#include "console/screen.h"

namespace console {

class TerminalSession {
 public:
  // One clear line for stderr when stdin/stdout is not a terminal, the terminal type is
  // unknown, or the terminal is smaller than 80 x 25; nothing when it is fine. Touches nothing
  // on screen. `program` starts the line ("k7rload: needs a terminal ..."); empty: the name
  // the program was started by.
  static std::optional<std::string> Check(std::string_view program = {});

  // Puts the tty in key-by-key mode without echo (signals kept) and installs the interrupt
  // handlers; draws nothing yet.
  TerminalSession();
  ~TerminalSession();  // Restore()
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The screen model, the terminal keys, the monotonic clock and the tone.
  Console& console();
  KeySource& keys();
  Clock& clock();
  Screen& screen();
  Tone& tone();

  // Idempotent: tone off, screen mode left, cursor visible, termios as found. Nothing is
  // drawn after it, so a message for stderr can follow.
  void Restore();

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace console
