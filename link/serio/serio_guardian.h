#pragma once
// The guardian of a serio port (an ExitGuardian, link/exit_guardian.h), forked before the
// keyboard is first taken from atkbd: when the tool ends without saying "done" (any way at all,
// SIGKILL and crashes included) and the keyboard may still be away from atkbd, it writes
// "atkbd" to the port's drvctl.
#include <sys/types.h>

#include <memory>

#include "link/exit_guardian.h"
#include "link/serio/serio_port.h"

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
  void Taking() { guardian_->Taking(); }
  // The port is back on atkbd.
  void GaveBack() { guardian_->GaveBack(); }
  // Lets the guardian go: with "done" when the keyboard is back on atkbd; without it when it
  // may not be, so the guardian gives it back itself. Waits briefly for the guardian to end.
  void Release(bool keyboardBack) { guardian_->Release(keyboardBack); }

  pid_t pid() const { return guardian_->pid(); }

 private:
  struct Plan;
  std::unique_ptr<Plan> plan_;
  std::unique_ptr<ExitGuardian> guardian_;
};

}  // namespace ledlink
