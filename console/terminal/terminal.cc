#include "console/terminal/terminal.h"

#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "console/interrupt.h"
#include "console/real_clock.h"
#include "console/terminal/keys.h"
#include "console/terminal/refusal.h"
#include "console/terminal/renderer.h"
#include "console/terminal/tty.h"
#include "console/terminal/tone_speaker.h"

namespace console {
namespace {

// A crash (a bad pointer, a failed assertion) leaves no way back through the destructors, and
// its handler may only use what was prepared while it was still safe: the tty mode found at
// start, and the bytes that leave curses' screen mode, copied here when curses started.
struct CrashRestoreState {
  const TerminalTty* tty = nullptr;
  std::array<char, 512> leave{};
  volatile std::sig_atomic_t leaveSize = 0;
};
CrashRestoreState g_crash;

constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void RestoreThenDie(int sig) {
  const std::sig_atomic_t size = g_crash.leaveSize;
  if (size > 0) {
    ssize_t ignored = write(STDOUT_FILENO, g_crash.leave.data(), static_cast<std::size_t>(size));
    (void)ignored;
  }
  if (g_crash.tty != nullptr) g_crash.tty->Restore();
  // The action is the default again (SA_RESETHAND): the process dies of the signal it got,
  // with its core dump and exit status.
  raise(sig);
}

// The crash handlers of one session, on a stack of their own so that a stack overflow still
// reaches them; the signals' earlier actions and stack come back when the session is restored.
class CrashHandlers {
 public:
  void Install(const TerminalTty& tty) {
    if (installed_) return;
    installed_ = true;
    g_crash.leaveSize = 0;
    g_crash.tty = &tty;
    const std::size_t size = std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
    altStack_ = std::make_unique<char[]>(size);
    stack_t stack{};
    stack.ss_sp = altStack_.get();
    stack.ss_size = size;
    hasStack_ = sigaltstack(&stack, &previousStack_) == 0;
    struct sigaction sa {};
    sa.sa_handler = RestoreThenDie;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
      sigaction(kCrashSignals[i], &sa, &previous_[i]);
    }
  }

  // Called once curses has taken the terminal.
  static void SetLeaveBytes(std::string_view bytes) {
    g_crash.leaveSize = 0;
    const std::size_t n = std::min(bytes.size(), g_crash.leave.size());
    std::copy_n(bytes.data(), n, g_crash.leave.data());
    g_crash.leaveSize = static_cast<std::sig_atomic_t>(n);
  }

  void Remove() {
    if (!installed_) return;
    installed_ = false;
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
      sigaction(kCrashSignals[i], &previous_[i], nullptr);
    }
    if (hasStack_) sigaltstack(&previousStack_, nullptr);
    hasStack_ = false;
    altStack_.reset();
    g_crash.leaveSize = 0;
    g_crash.tty = nullptr;
  }

 private:
  bool installed_ = false;
  bool hasStack_ = false;
  std::unique_ptr<char[]> altStack_;
  stack_t previousStack_{};
  std::array<struct sigaction, kCrashSignals.size()> previous_{};
};

}  // namespace

struct TerminalSession::Parts {
  explicit Parts(bool utf8)
      : tty(STDIN_FILENO),
        keys(STDIN_FILENO, clock, utf8),
        tone(STDOUT_FILENO, clock),
        renderer(tty, utf8, CrashHandlers::SetLeaveBytes) {}

  void Restore() {
    if (restored) return;
    restored = true;
    tone.Off();
    renderer.Stop();
    tty.Restore();
    crashHandlers.Remove();
    RestoreResizeHandler(previousResize);
  }

  TerminalTty tty;
  MonotonicClock clock;
  TerminalKeys keys;
  SpeakerTone tone;
  TerminalRenderer renderer;
  Screen screen;
  Console console{screen, keys, clock, tone};
  CrashHandlers crashHandlers;
  struct sigaction previousResize {};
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
  // Ours before curses starts, so curses leaves SIGWINCH alone: a size change wakes whatever
  // the run is waiting in, and the screen is drawn again at once, prompt or transfer.
  parts_->previousResize = InstallResizeHandler();
  Parts* parts = parts_.get();
  parts_->keys.OnResize([parts] { parts->renderer.Resized(); });
  parts_->clock.OnResize([parts] { parts->renderer.Resized(); });
  InstallCrashHooks();
  g_live = parts_.get();
  parts_->crashHandlers.Install(parts_->tty);
  parts_->tty.EnterKeyMode();
  parts_->screen.SetObserver(&parts_->renderer);
}

TerminalSession::~TerminalSession() {
  Restore();
  parts_->screen.SetObserver(nullptr);
  if (g_live == parts_.get()) g_live = nullptr;
}

Console& TerminalSession::console() { return parts_->console; }
KeySource& TerminalSession::keys() { return parts_->keys; }
Clock& TerminalSession::clock() { return parts_->clock; }
Screen& TerminalSession::screen() { return parts_->screen; }
Tone& TerminalSession::tone() { return parts_->tone; }

void TerminalSession::Restore() { parts_->Restore(); }

}  // namespace console
