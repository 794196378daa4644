#pragma once
// Whether the terminal can show the 80 x 25 screen, and the one line that says why not.
#include <optional>
#include <string>
#include <string_view>

namespace console {

struct TerminalFacts {
  bool stdinIsTty = false;
  bool stdoutIsTty = false;
  std::string termName;    // $TERM; empty when unset
  bool termKnown = false;  // the terminal description was found
  int cols = 0;
  int rows = 0;
  // What the screen needs of the description: cursor addressing and clearing, and either
  // colours or line drawing (the line-drawing set, or UTF-8 frame characters).
  bool addressesCursor = false;
  bool clearsScreen = false;
  bool showsColours = false;
  bool drawsLines = false;
};

inline constexpr int kNeededCols = 80;
inline constexpr int kNeededRows = 25;

std::optional<std::string> RefusalFor(std::string_view program, const TerminalFacts& facts);

// The facts of this process's stdin and stdout, read without writing to the terminal.
TerminalFacts ProbeTerminal();

}  // namespace console
