/*
 * Sets up a terminal session and gives the terminal back when it ends. The constructor builds the
 * parts, installs the signal and exit hooks, then enters key mode and connects the screen to the
 * renderer. The destructor, exit() and std::terminate lead to the same Parts::Restore, which does
 * its work once; the hooks find the session through g_live.
 */
#include "console/terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console/interrupt.h"
#include "console/real_clock.h"
#include "console/terminal_keys.h"
#include "console/terminal_refusal.h"
#include "console/terminal_renderer.h"
#include "console/terminal_tty.h"
#include "console/tone_speaker.h"

namespace console {

// Members are built in declaration order: renderer takes tty, keys and tone take clock, and
// console refers to four of the others, so each must be declared after what it uses.
struct TerminalSession::Parts {
  explicit Parts(bool utf8)
      : tty(STDIN_FILENO),
        keys(STDIN_FILENO, clock, utf8),
        tone(STDOUT_FILENO, clock),
        renderer(tty, utf8) {}

  void Restore() {
    if (restored) return;
    // Set before the work, so a second call that comes while restoring is under way does not start
    // it again.
    restored = true;
    tone.Off();
    renderer.Stop();
    tty.Restore();
  }

  TerminalTty tty;
  MonotonicClock clock;
  TerminalKeys keys;
  SpeakerTone tone;
  TerminalRenderer renderer;
  Screen screen;
  Console console{screen, keys, clock, tone};
  bool restored = false;
};

namespace {

// The one session alive, for the ways out that skip its destructor: exit() from deep inside a
// run, or std::terminate. A hook registered with the C runtime can reach nothing else.
TerminalSession::Parts* g_live = nullptr;
std::terminate_handler g_previousTerminate = nullptr;
bool g_hooksInstalled = false;

void RestoreLiveSession() {
  if (g_live != nullptr) g_live->Restore();
}

[[noreturn]] void RestoreThenTerminate() {
  RestoreLiveSession();
  if (g_previousTerminate != nullptr) g_previousTerminate();
  std::abort();
}

void InstallCrashHooks() {
  // A second pass would store RestoreThenTerminate as its own previous handler, and terminate
  // would then call itself without end.
  if (g_hooksInstalled) return;
  g_hooksInstalled = true;
  std::atexit(RestoreLiveSession);
  g_previousTerminate = std::set_terminate(RestoreThenTerminate);
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool SetUpLocale() {
  // Only the character set: number formats and the like stay "C" for the rest of the program.
  std::setlocale(LC_CTYPE, "");
  return LocaleIsUtf8();
}

}  // namespace

std::optional<std::string> TerminalSession::Check(std::string_view program) {
  std::string name(program);
  if (name.empty()) name = program_invocation_short_name;
  return RefusalFor(name, ProbeTerminal());
}

TerminalSession::TerminalSession() : parts_(std::make_unique<Parts>(SetUpLocale())) {
  InstallInterruptHandlers();
  InstallCrashHooks();
  // Set before EnterKeyMode, so an exit() from there on finds the session to restore.
  g_live = parts_.get();
  parts_->tty.EnterKeyMode();
  parts_->screen.SetObserver(&parts_->renderer);
}

TerminalSession::~TerminalSession() {
  Restore();
  parts_->screen.SetObserver(nullptr);
  // The hooks stay registered after the session is gone; without this they would follow a pointer
  // to freed parts.
  if (g_live == parts_.get()) g_live = nullptr;
}

Console& TerminalSession::console() { return parts_->console; }
KeySource& TerminalSession::keys() { return parts_->keys; }
Clock& TerminalSession::clock() { return parts_->clock; }
Screen& TerminalSession::screen() { return parts_->screen; }
Tone& TerminalSession::tone() { return parts_->tone; }

void TerminalSession::Restore() { parts_->Restore(); }

}  // namespace console
