#pragma once
// The guardian of a serio port: a small process forked before the keyboard is first taken
// from atkbd. It only reads the tool's end of a socket pair; when that closes without the word
// "done" (the tool ended any way at all, SIGKILL and crashes included) and the keyboard may
// still be away from atkbd, it writes "atkbd" to the port's drvctl. It works from what it was
// given when it was forked, never from the tool's memory, and it takes no signal from the
// terminal (its own session), so Ctrl-C ends the tool, not the guardian.
#include <sys/types.h>

#include "link/serio/serio_port.h"
#include "platform/unique_fd.h"

namespace ledlink {

class SerioGuardian {
 public:
  // `keepFd` stays open in the guardian too (the port's lock: held until the keyboard is back).
  // Throws LinkError when the guardian cannot be started.
  SerioGuardian(const SerioPort& port, int keepFd);
  // Release(true) unless released already.
  ~SerioGuardian();
  SerioGuardian(const SerioGuardian&) = delete;
  SerioGuardian& operator=(const SerioGuardian&) = delete;

  // The port goes to serio_raw now. Throws LinkError when the guardian is gone, so a keyboard
  // is never taken without one.
  void Taking();
  // The port is back on atkbd.
  void GaveBack();
  // Lets the guardian go: with "done" when the keyboard is back on atkbd; without it when it
  // may not be, so the guardian gives it back itself. Waits briefly for the guardian to end.
  void Release(bool keyboardBack);

  pid_t pid() const { return pid_; }

 private:
  bool Tell(const char* word);

  platform::UniqueFd fd_;
  pid_t pid_ = -1;
};

}  // namespace ledlink
