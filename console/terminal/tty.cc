/*
 * Switches a tty between the mode found at construction and one for reading single keys; if no
 * mode could be read, both switches do nothing.
 */
#include "console/terminal/tty.h"

#include <unistd.h>

namespace console {

TerminalTty::TerminalTty(int fd) : fd_(fd) { hasMode_ = tcgetattr(fd_, &found_) == 0; }

void TerminalTty::EnterKeyMode() {
  if (!hasMode_) return;
  termios mode = found_;
  // Based on the mode now set, so other flags changed since construction survive.
  if (tcgetattr(fd_, &mode) != 0) return;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  mode.c_lflag |= ISIG;
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &mode);
}

void TerminalTty::Restore() const {
  if (hasMode_) tcsetattr(fd_, TCSADRAIN, &found_);
}

}  // namespace console
