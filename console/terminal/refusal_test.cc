/*
 * Checks the refusal line against a table of terminal facts, so no real terminal is needed. Each
 * case starts from facts that pass, applies its own change and compares either the absence of a
 * refusal or the whole text, prefix and reason together. The size cases sit on both sides of the
 * limit.
 */
#include "console/terminal/refusal.h"

#include <gtest/gtest.h>

namespace console {
namespace {

// The size is exactly the minimum, so a case needs to take away only one column or row to be
// refused.
TerminalFacts Fine() {
  TerminalFacts f;
  f.stdinIsTty = f.stdoutIsTty = true;
  f.termName = "xterm";
  f.termKnown = true;
  f.cols = 80;
  f.rows = 25;
  f.addressesCursor = f.clearsScreen = f.showsColours = f.drawsLines = true;
  return f;
}

TEST(TerminalRefusal, OneLineNamingTheProblem) {
  const std::string head = "k7rload: needs a terminal of at least 80 x 25 (";
  struct Case {
    const char* name;
    void (*change)(TerminalFacts&);
    const char* reason;  // nullptr: accepted
  };
  // Colours and line drawing can stand in for each other: losing one is accepted, losing both is
  // refused.
  const Case cases[] = {
      {"exactly_80x25", [](TerminalFacts&) {}, nullptr},
      {"larger", [](TerminalFacts& f) { f.cols = 200, f.rows = 60; }, nullptr},
      {"stdin_not_tty", [](TerminalFacts& f) { f.stdinIsTty = false; },
       "stdin/stdout is not a terminal)"},
      {"stdout_not_tty", [](TerminalFacts& f) { f.stdoutIsTty = false; },
       "stdin/stdout is not a terminal)"},
      {"term_unset", [](TerminalFacts& f) { f.termName.clear(); }, "TERM is not set)"},
      {"term_unknown", [](TerminalFacts& f) { f.termKnown = false; },
       "terminal type \"xterm\" is unknown)"},
      {"one_column_short", [](TerminalFacts& f) { f.cols = 79; }, "this one is 79 x 25)"},
      {"one_row_short", [](TerminalFacts& f) { f.rows = 24; }, "this one is 80 x 24)"},
      {"both_short", [](TerminalFacts& f) { f.cols = 79, f.rows = 24; }, "this one is 79 x 24)"},
      {"wide_but_low", [](TerminalFacts& f) { f.cols = 300, f.rows = 10; },
       "this one is 300 x 10)"},
      {"size_unknown", [](TerminalFacts& f) { f.cols = f.rows = 0; }, "this one is 0 x 0)"},
      {"no_cursor_addressing", [](TerminalFacts& f) { f.addressesCursor = false; },
       "terminal type \"xterm\" cannot address the cursor)"},
      {"no_clear", [](TerminalFacts& f) { f.clearsScreen = false; },
       "terminal type \"xterm\" cannot clear the screen)"},
      {"monochrome_with_line_drawing", [](TerminalFacts& f) { f.showsColours = false; }, nullptr},
      {"colours_without_line_drawing", [](TerminalFacts& f) { f.drawsLines = false; }, nullptr},
      {"neither_colours_nor_lines", [](TerminalFacts& f) { f.showsColours = f.drawsLines = false; },
       "terminal type \"xterm\" shows neither colours nor line drawing)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalFacts f = Fine();
    c.change(f);
    const auto line = RefusalFor("k7rload", f);
    if (c.reason == nullptr) {
      // The message is evaluated only when the expectation fails, so an empty optional is not
      // dereferenced here.
      EXPECT_FALSE(line.has_value()) << *line;
    } else {
      // An assertion, since the next line dereferences the optional; a missing refusal ends the
      // test and skips the remaining cases.
      ASSERT_TRUE(line.has_value());
      EXPECT_EQ(*line, head + c.reason);
    }
  }
}

}  // namespace
}  // namespace console
