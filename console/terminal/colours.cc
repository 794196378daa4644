/*
 * Turns PC text attributes into curses colour pairs and back. ColourOf packs an attribute's paper
 * and ink into a combination number, and ColoursOfPair unpacks a pair number into curses colours;
 * both go through PairOfCombination, so pair definitions and cell drawing agree only while the
 * same depth is given to both.
 */
#include "console/terminal/colours.h"

#include <array>

namespace console {
namespace {

constexpr std::array<int, 8> kPcToCurses = {0, 4, 2, 6, 1, 5, 3, 7};

// Light grey on black: the combination that pair 0 shows.
constexpr int kDefaultCombination = 7;

// Must match the factor ColourOf multiplies the paper by, or ColoursOfPair splits the number
// wrongly.
int InksOf(ColourDepth depth) { return depth == ColourDepth::Eight ? 8 : 16; }

// Combination number paper * inks + ink, with the default's and 0's numbers swapped so that
// the default lands on pair 0.
int PairOfCombination(int combination) {
  if (combination == kDefaultCombination) return 0;
  if (combination == 0) return kDefaultCombination;
  return combination;
}

}  // namespace

ColourDepth DepthFor(int colors, int pairs) {
  // Both limits must hold, so 256 colours with 255 pairs drop to Sixteen.
  if (colors >= 256 && pairs >= 256) return ColourDepth::Full;
  if (colors >= 16 && pairs >= 128) return ColourDepth::Sixteen;
  if (colors >= 8 && pairs >= 64) return ColourDepth::Eight;
  return ColourDepth::Mono;
}

int CursesColour(int pcColour) {
  const int c = pcColour & 15;
  return kPcToCurses[c & 7] + (c & 8);
}

CellColour ColourOf(std::uint8_t attr, ColourDepth depth) {
  const int ink = attr & 15;
  int paper = attr >> 4;
  switch (depth) {
    case ColourDepth::Mono:
      return {0, ink >= 8, paper != 0};
    case ColourDepth::Eight:
      // Attribute 0x1E gives 1 * 8 + 6 = 14 and bold; ColoursOfPair(14) splits it into ink 6 and
      // paper 1, curses 3 and 4.
      return {PairOfCombination((paper & 7) * 8 + (ink & 7)), ink >= 8, false};
    case ColourDepth::Sixteen:
      paper &= 7;
      break;
    case ColourDepth::Full:
      break;
  }
  return {PairOfCombination(paper * 16 + ink), false, false};
}

int PairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Mono:
      return 1;
    case ColourDepth::Eight:
      return 64;
    case ColourDepth::Sixteen:
      return 128;
    case ColourDepth::Full:
      return 256;
  }
  return 1;
}

PairColours ColoursOfPair(int pair, ColourDepth depth) {
  if (depth == ColourDepth::Mono) return {CursesColour(7), CursesColour(0)};
  const int combination = PairOfCombination(pair);  // the swap is its own inverse
  const int inks = InksOf(depth);
  return {CursesColour(combination % inks), CursesColour(combination / inks)};
}

}  // namespace console
