/*
 * Decides whether the terminal can hold the screen and words the reason when it can't.
 * ProbeTerminal gathers facts from isatty, TERM, the terminal description and the window size;
 * RefusalFor only turns such facts into text. It reports the first failed check, starting with the
 * same ones that end the probe early.
 */
#include "console/terminal_refusal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace console {

std::optional<std::string> RefusalFor(std::string_view program, const TerminalFacts& facts) {
  std::string line = std::string(program) + ": needs a terminal of at least 80 x 25 (";
  if (!facts.stdinIsTty || !facts.stdoutIsTty) return line + "stdin/stdout is not a terminal)";
  if (facts.termName.empty()) return line + "TERM is not set)";
  if (!facts.termKnown) return line + "terminal type \"" + facts.termName + "\" is unknown)";
  if (facts.cols < kNeededCols || facts.rows < kNeededRows)
    return line + "this one is " + std::to_string(facts.cols) + " x " +
           std::to_string(facts.rows) + ")";
  return std::nullopt;
}

TerminalFacts ProbeTerminal() {
  TerminalFacts facts;
  facts.stdinIsTty = isatty(STDIN_FILENO) == 1;
  facts.stdoutIsTty = isatty(STDOUT_FILENO) == 1;
  if (const char* term = std::getenv("TERM")) facts.termName = term;
  if (!facts.stdinIsTty || !facts.stdoutIsTty || facts.termName.empty()) return facts;

  // Reading the description writes nothing; it is dropped again so the renderer starts clean.
  int err = 0;
  TERMINAL* saved = cur_term;
  // With an error pointer given, setupterm returns a failure instead of printing a message and
  // exiting.
  facts.termKnown = setupterm(facts.termName.c_str(), STDOUT_FILENO, &err) == OK;
  int descCols = 0, descRows = 0;
  if (facts.termKnown) {
    descCols = tigetnum(const_cast<char*>("cols"));
    descRows = tigetnum(const_cast<char*>("lines"));
    // set_curterm hands back the probe's description, which is freed only once cur_term no longer
    // points to it.
    TERMINAL* probe = set_curterm(saved);
    if (probe != nullptr) del_curterm(probe);
  }

  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    facts.cols = ws.ws_col;
    facts.rows = ws.ws_row;
  } else {  // a line without a window size: the description's own
    // tigetnum gives a negative number for a missing capability, so a width of -1 becomes 0 and
    // counts as too small.
    facts.cols = descCols > 0 ? descCols : 0;
    facts.rows = descRows > 0 ? descRows : 0;
  }
  return facts;
}

}  // namespace console
