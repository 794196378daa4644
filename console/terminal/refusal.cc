#include "console/terminal/refusal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace console {

std::optional<std::string> RefusalFor(std::string_view program, const TerminalFacts& facts) {
  std::string line = std::string(program) + ": needs a terminal of at least 80 x 25 (";
  if (!facts.stdinIsTty || !facts.stdoutIsTty) return line + "stdin/stdout is not a terminal)";
  if (facts.termName.empty()) return line + "TERM is not set)";
  if (!facts.termKnown) return line + "terminal type \"" + facts.termName + "\" is unknown)";
  const std::string type = "terminal type \"" + facts.termName + "\" ";
  if (!facts.addressesCursor) return line + type + "cannot address the cursor)";
  if (!facts.clearsScreen) return line + type + "cannot clear the screen)";
  if (!facts.showsColours && !facts.drawsLines)
    return line + type + "shows neither colours nor line drawing)";
  if (facts.cols < kNeededCols || facts.rows < kNeededRows)
    return line + "this one is " + std::to_string(facts.cols) + " x " + std::to_string(facts.rows) +
           ")";
  return std::nullopt;
}

namespace {

bool Has(const char* capability) {
  const char* s = tigetstr(const_cast<char*>(capability));
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

// The renderer draws frames in UTF-8 when the user's locale is; the probe looks without
// keeping the locale set, as nothing else is changed before the first screen.
bool LocaleIsUtf8() {
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

}  // namespace

TerminalFacts ProbeTerminal() {
  TerminalFacts facts;
  facts.stdinIsTty = isatty(STDIN_FILENO) == 1;
  facts.stdoutIsTty = isatty(STDOUT_FILENO) == 1;
  if (const char* term = std::getenv("TERM")) facts.termName = term;
  if (!facts.stdinIsTty || !facts.stdoutIsTty || facts.termName.empty()) return facts;

  // Reading the description writes nothing; it is dropped again so the renderer starts clean.
  int err = 0;
  TERMINAL* saved = cur_term;
  // The tty's size decides, as it does for the renderer, not LINES or COLUMNS.
  use_env(FALSE);
  use_tioctl(TRUE);
  facts.termKnown = setupterm(facts.termName.c_str(), STDOUT_FILENO, &err) == OK;
  int descCols = 0, descRows = 0;
  if (facts.termKnown) {
    descCols = tigetnum(const_cast<char*>("cols"));
    descRows = tigetnum(const_cast<char*>("lines"));
    facts.addressesCursor = Has("cup");
    facts.clearsScreen = Has("clear");
    facts.showsColours =
        tigetnum(const_cast<char*>("colors")) >= 8 && (Has("setaf") || Has("setf"));
    facts.drawsLines = Has("acsc") || LocaleIsUtf8();
    TERMINAL* probe = set_curterm(saved);
    if (probe != nullptr) del_curterm(probe);
  }

  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    facts.cols = ws.ws_col;
    facts.rows = ws.ws_row;
  } else {  // a line without a window size: the description's own
    facts.cols = descCols > 0 ? descCols : 0;
    facts.rows = descRows > 0 ? descRows : 0;
  }
  return facts;
}

}  // namespace console
