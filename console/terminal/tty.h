#pragma once
// The tty's mode: the one found at start, and the key-by-key mode the tools read keys in.
#include <termios.h>

namespace console {

class TerminalTty {
 public:
  // Remembers the mode found; changes nothing yet.
  explicit TerminalTty(int fd);
  TerminalTty(const TerminalTty&) = delete;
  TerminalTty& operator=(const TerminalTty&) = delete;

  // Non-canonical, no echo, no flow control, CR left as CR; Ctrl-C still raises SIGINT. Reads
  // return at once with what is there (poll() does the waiting).
  void EnterKeyMode();
  // The mode found. Only calls async-signal-safe functions, so a crash path may use it.
  void Restore() const;
  bool HasMode() const { return hasMode_; }

 private:
  int fd_;
  bool hasMode_ = false;
  termios found_{};
};

}  // namespace console
