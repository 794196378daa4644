#pragma once
// The PC's 16 colours on a curses terminal. PC colours count blue as 1 and red as 4, curses
// the other way round; the bright half (8-15) needs a 16-colour terminal, or bold on an
// 8-colour one. Each ink-on-paper combination the terminal can show gets a colour pair; pair 0
// (the terminal's own default, set to white on black) stands for light grey on black, the
// PC's normal text, so 8-colour terminals with only 64 pairs still show all 64 combinations.
#include <cstdint>

namespace console {

enum class ColourDepth {
  Mono,     // no colours: bright ink bold, a coloured paper reversed
  Eight,    // 8 inks x 8 papers, bright ink by bold
  Sixteen,  // 16 inks x 8 papers (the PC's own set: a bright paper is shown dark)
  Full,     // 16 inks x 16 papers
};

// The richest depth a terminal with `colors` colours and `pairs` colour pairs can show.
ColourDepth DepthFor(int colors, int pairs);

// The curses colour number of a PC colour 0-15.
int CursesColour(int pcColour);

struct CellColour {
  int pair;
  bool bold;
  bool reverse;
  bool operator==(const CellColour&) const = default;
};
// How a cell with this attribute (paper * 16 + ink) is drawn.
CellColour ColourOf(std::uint8_t attr, ColourDepth depth);

// The pairs 1 .. PairCount - 1 to define (pair 0 is the default colours).
int PairCount(ColourDepth depth);
struct PairColours {
  int ink;  // curses colour numbers
  int paper;
  bool operator==(const PairColours&) const = default;
};
PairColours ColoursOfPair(int pair, ColourDepth depth);

}  // namespace console
