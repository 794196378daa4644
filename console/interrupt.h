#pragma once
// Ctrl-C, SIGTERM and SIGHUP end a run cleanly: the handler only notes the signal; every wait
// checks the note and throws Interrupted, so the stack unwinds and the terminal and LEDs are
// restored by their owners on the way out.
#include <exception>

namespace console {

struct Interrupted : std::exception {
  explicit Interrupted(int sig) : signal(sig) {}
  const char* what() const noexcept override { return "interrupted"; }
  int signal;
};

void InstallInterruptHandlers();
// The signal received and not yet acted on, or 0.
int PendingInterrupt();
void ThrowIfInterrupted();
// The exit status for a run ended by `sig`.
inline int InterruptExitStatus(int sig) { return 128 + sig; }

}  // namespace console
