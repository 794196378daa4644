#pragma once
// A guardian process for whatever a link must put right should the tool end without doing so
// itself (SIGKILL, a crash). Forked with the link, it only reads the tool's end of a socket
// pair: "take" when the link leaves something to put right, "back" when it has, "done" when
// the tool ends in order. When the socket closes without "done" its rescue runs. The rescue
// works from a plan laid out before the fork and makes system calls only, never the tool's
// memory or its locks; the guardian is in its own session and ignores the terminal's signals,
// so Ctrl-C ends the tool, not the guardian.
#include <sys/types.h>

#include <string>

#include "platform/unique_fd.h"

namespace ledlink {

struct GuardianRescue {
  // Runs in the guardian; `taken` is true when the last word was "take".
  void (*run)(const void* plan, bool taken);
  const void* plan;  // copied into the guardian by the fork
};

class ExitGuardian {
 public:
  // `keepFd` stays open in the guardian too (a lock held until the rescue is over); -1 for
  // none. Throws LinkError, its line beginning with `prefix` ("serio"), when it cannot be
  // started.
  ExitGuardian(GuardianRescue rescue, int keepFd, const std::string& prefix);
  // Release(true) unless released already.
  ~ExitGuardian();
  ExitGuardian(const ExitGuardian&) = delete;
  ExitGuardian& operator=(const ExitGuardian&) = delete;

  // Throws LinkError when the guardian is gone, so nothing is taken without one.
  void Taking();
  void GaveBack();
  // Lets the guardian go, with "done" when all is put right; otherwise its rescue runs. Waits
  // briefly for it to end.
  void Release(bool allBack);

  pid_t pid() const { return pid_; }

 private:
  bool Tell(const char* word);

  std::string prefix_;
  platform::UniqueFd fd_;
  pid_t pid_ = -1;
};

}  // namespace ledlink
