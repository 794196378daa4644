#pragma once
// Ctrl-C, SIGTERM and SIGHUP end a run cleanly: the handler only notes the signal; every wait
// checks the note and throws Interrupted, so the stack unwinds and the terminal and LEDs are
// restored by their owners on the way out.
#include <signal.h>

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
// SIGWINCH: the handler notes that the terminal's size changed; the waits wake for it (the
// signal is never blocked while they sleep) and hand it to whoever redraws the screen.
// Installs the handler and returns the one it replaced, for RestoreResizeHandler.
struct sigaction InstallResizeHandler();
void RestoreResizeHandler(const struct sigaction& previous);
// True once per size change noted since the last call.
bool TakeResize();

// The exit status for a run ended by `sig`.
inline int InterruptExitStatus(int sig) { return 128 + sig; }

}  // namespace console
