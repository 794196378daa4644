/*
 * Checks the colour mapping by round trip: attributes go through ColourOf to a pair, and
 * ColoursOfPair must give back the colours that Expected works out straight from the attribute.
 * Running all 256 attributes at the three colour depths covers the packing, the swap around pair 0
 * and the limits of PairCount. Mono has one pair and no colours to compare, so it gets a test of
 * its own.
 */
#include "console/terminal/colours.h"

#include <gtest/gtest.h>

#include <set>

namespace console {
namespace {

TEST(TerminalColours, PcColoursToCurses) {
  const int want[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(CursesColour(pc), want[pc]) << pc;
}

TEST(TerminalColours, DepthFromTheTerminalsColoursAndPairs) {
  struct Case {
    int colors, pairs;
    ColourDepth depth;
  };
  const Case cases[] = {
      {256, 65536, ColourDepth::Full},  {256, 256, ColourDepth::Full},
      {256, 255, ColourDepth::Sixteen}, {16, 256, ColourDepth::Sixteen},
      {16, 128, ColourDepth::Sixteen},  {16, 64, ColourDepth::Eight},
      {8, 64, ColourDepth::Eight},      {8, 63, ColourDepth::Mono},
      {0, 0, ColourDepth::Mono},        {-1, -1, ColourDepth::Mono},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DepthFor(c.colors, c.pairs), c.depth) << c.colors << " " << c.pairs;
}

// What each attribute must look like: the curses ink and paper of its pair, and bold.
struct Look {
  int ink, paper;
  bool bold;
};

// Never mentions pair numbers, so a mistake in the packing cannot hide here as well. The default
// case serves Eight: attribute 0x9C becomes ink 4 on paper 1, bold, as the bright bit of the paper
// is dropped.
Look Expected(int attr, ColourDepth depth) {
  const int ink = attr & 15, paper = attr >> 4;
  switch (depth) {
    case ColourDepth::Full:
      return {CursesColour(ink), CursesColour(paper), false};
    case ColourDepth::Sixteen:
      return {CursesColour(ink), CursesColour(paper & 7), false};
    default:
      return {CursesColour(ink & 7), CursesColour(paper & 7), ink >= 8};
  }
}

TEST(TerminalColours, EveryAttributeShowsItsInkOnItsPaper) {
  for (ColourDepth depth : {ColourDepth::Eight, ColourDepth::Sixteen, ColourDepth::Full}) {
    for (int attr = 0; attr < 256; ++attr) {
      SCOPED_TRACE(testing::Message() << "depth " << static_cast<int>(depth) << " attr " << attr);
      const CellColour c = ColourOf(static_cast<std::uint8_t>(attr), depth);
      // The range comes first because ColoursOfPair is only meaningful for pairs below PairCount.
      ASSERT_GE(c.pair, 0);
      ASSERT_LT(c.pair, PairCount(depth));
      const Look want = Expected(attr, depth);
      EXPECT_EQ(ColoursOfPair(c.pair, depth), (PairColours{want.ink, want.paper}));
      EXPECT_EQ(c.bold, want.bold);
      EXPECT_FALSE(c.reverse);
    }
  }
}

TEST(TerminalColours, PairZeroIsLightGreyOnBlackAndEveryPairIsUsedOnce) {
  for (ColourDepth depth : {ColourDepth::Eight, ColourDepth::Sixteen, ColourDepth::Full}) {
    EXPECT_EQ(ColoursOfPair(0, depth), (PairColours{7, 0}));
    EXPECT_EQ(ColourOf(0x07, depth).pair, 0);
    // PairColours defines equality but no ordering, so the set needs a comparison of its own: by
    // ink, then by paper.
    std::set<PairColours, bool (*)(const PairColours&, const PairColours&)> seen(
        [](const PairColours& a, const PairColours& b) {
          return a.ink != b.ink ? a.ink < b.ink : a.paper < b.paper;
        });
    for (int pair = 0; pair < PairCount(depth); ++pair) seen.insert(ColoursOfPair(pair, depth));
    // Two pairs with the same colours would collapse into one entry and leave the set smaller than
    // PairCount.
    EXPECT_EQ(static_cast<int>(seen.size()), PairCount(depth));
  }
}

TEST(TerminalColours, WithoutColoursBrightIsBoldAndPaperIsReversed) {
  EXPECT_EQ(ColourOf(0x07, ColourDepth::Mono), (CellColour{0, false, false}));
  EXPECT_EQ(ColourOf(0x0F, ColourDepth::Mono), (CellColour{0, true, false}));
  EXPECT_EQ(ColourOf(0x1F, ColourDepth::Mono), (CellColour{0, true, true}));
  EXPECT_EQ(ColourOf(0x70, ColourDepth::Mono), (CellColour{0, false, true}));
}

}  // namespace
}  // namespace console
