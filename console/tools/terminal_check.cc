// Draws a known screen in the real terminal and shows the DOS code of every key pressed, so
// the renderer, the key decoding and the restore paths can be checked from outside.
//
//   terminal_check            draw, echo keys; 'q' ends with status 0
//   terminal_check --idle     wait for one key without drawing anything, then end
//   terminal_check --error    draw, then end by a run-time error (status 2)
//   terminal_check --exit     draw, then exit() with the session still alive (status 3)
//   terminal_check --abort    draw, then an uncaught exception (std::terminate)
//   terminal_check --beep     draw, beep on every key
//   terminal_check --crash    draw, then a store to a page that may not be written (SIGSEGV)
#include <sys/mman.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/helpers.h"
#include "console/interrupt.h"
#include "console/terminal/terminal.h"
#include "platform/run_error.h"

namespace {

using console::Screen;

// A real fault rather than a raised signal, and through a pointer that is not null so the
// undefined-behaviour checks of a sanitized build let it through to the hardware.
[[noreturn]] void CrashOnProtectedPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) std::abort();
  *static_cast<volatile int*>(page) = 1;
  std::abort();
}

void DrawKnownScreen(console::ConsoleHelpers& h) {
  Screen& s = h.screen();
  s.ClearScreen();
  s.WriteAt(33, 1, Screen::MakeAttr(14, 1), "TERMINAL CHECK");
  h.RaisedBox(5, 3, 40, 8, 15, 1);
  s.WriteAt(7, 4, Screen::MakeAttr(15, 1), "WHITE ON BLUE");
  s.WriteAt(7, 5, Screen::MakeAttr(4, 7), "RED ON GREY");
  s.WriteAt(7, 6, Screen::MakeAttr(10, 0), "BRIGHT GREEN");
  s.WriteAt(7, 7, Screen::MakeAttr(6, 3), "BROWN ON CYAN");
  std::string shades(5, static_cast<char>(console::cp437::kLightShade));
  shades += std::string(5, static_cast<char>(console::cp437::kDarkShade));
  s.WriteAt(5, 10, Screen::MakeAttr(7, 0), shades);
  s.WriteAt(5, 12, Screen::MakeAttr(7, 0), "KEYS:");
  s.WriteAt(80, 25, Screen::MakeAttr(7, 0), "Z");
}

// "COUNT n" and the codes of the last keys, each key's codes joined by '.', keys by ' '.
class KeyEcho {
 public:
  explicit KeyEcho(Screen& s) : s_(s) {}
  void Show(const std::string& key) {
    ++count_;
    text_ += (text_.empty() ? "" : " ") + key;
    while (text_.size() > 70) text_.erase(0, text_.find(' ', 1) + 1);
    s_.WriteAt(11, 12, Screen::MakeAttr(7, 0), std::string(70, ' '));
    s_.WriteAt(11, 12, Screen::MakeAttr(7, 0), text_);
    s_.WriteAt(5, 14, Screen::MakeAttr(7, 0), "COUNT " + std::to_string(count_));
  }

 private:
  Screen& s_;
  std::string text_;
  int count_ = 0;
};

int Run(console::TerminalSession& session, std::string_view mode) {
  console::Console& con = session.console();
  if (mode == "--idle") {
    con.keys.Read();
    return 0;
  }
  console::ConsoleHelpers helpers(con);
  DrawKnownScreen(helpers);
  if (mode == "--error") throw platform::RunError(2, "check");
  if (mode == "--exit") std::exit(3);
  if (mode == "--abort") throw std::logic_error("nobody catches this");
  if (mode == "--crash") CrashOnProtectedPage();
  KeyEcho echo(con.screen);
  for (;;) {
    const int code = con.keys.Read();
    if (code == 'q') return 0;
    if (mode == "--beep") helpers.ShortBeep(true);
    echo.Show(code == 0 ? "0." + std::to_string(con.keys.Read()) : std::to_string(code));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (auto refusal = console::TerminalSession::Check("terminal_check")) {
    std::cerr << *refusal << '\n';
    return 1;
  }
  console::TerminalSession session;
  try {
    return Run(session, mode);
  } catch (const console::Interrupted& e) {
    session.Restore();
    return console::InterruptExitStatus(e.signal);
  } catch (const platform::RunError& e) {
    session.Restore();
    std::cerr << "terminal_check: run-time error " << e.Code() << '\n';
    return e.Code();
  }
}
