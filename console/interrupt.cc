#include "console/interrupt.h"

#include <csignal>
#include <initializer_list>

#include "platform/read_interrupt.h"

namespace console {
namespace {

// A signal handler can only leave a note; this is the one process-wide variable.
volatile std::sig_atomic_t g_signal = 0;

void Note(int sig) { g_signal = sig; }

// The terminal's size changed; a handler can only leave a note, like the one above.
volatile std::sig_atomic_t g_resized = 0;

void NoteResize(int) { g_resized = 1; }

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction sa {};
  sa.sa_handler = Note;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a sleeping wait must wake up and look
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  // A compile reading a huge file is a wait like any other.
  platform::SetReadInterruptCheck(ThrowIfInterrupted);
}

struct sigaction InstallResizeHandler() {
  struct sigaction sa {
  }, previous{};
  sa.sa_handler = NoteResize;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a sleeping wait wakes up and the screen is drawn anew
  sigaction(SIGWINCH, &sa, &previous);
  return previous;
}

void RestoreResizeHandler(const struct sigaction& previous) {
  sigaction(SIGWINCH, &previous, nullptr);
}

bool TakeResize() {
  if (g_resized == 0) return false;
  g_resized = 0;
  return true;
}

int PendingInterrupt() { return g_signal; }

void ThrowIfInterrupted() {
  if (int sig = g_signal) throw Interrupted(sig);
}

}  // namespace console
