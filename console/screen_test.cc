/*
 * Checks the screen model by drawing on it and reading back characters, attributes and cursor:
 * clipping at the edges, both frame styles, nested windows and recolouring. Each test starts from
 * a new Screen, so untouched cells are blanks with attribute 0x07.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(Screen, WriteAtClipsAtTheEdgesAndKeepsTheRest) {
  Screen s;
  s.WriteAt(78, 1, 0x1F, "ABCDE");
  EXPECT_EQ(s.TextAt(78, 1, 3), "ABC");
  EXPECT_EQ(s.At(1, 2).ch, ' ');  // nothing wraps to the next row
  // x falls on column -1 and y on column 0, both dropped; z lands on column 1.
  s.WriteAt(-1, 3, 0x1F, "xyz");
  EXPECT_EQ(s.At(1, 3).ch, 'z');
  s.WriteAt(1, 4, 0x2E, std::string(100, 'q'));
  EXPECT_EQ(s.RowText(4), std::string(80, 'q'));
  // PlainWriteAt replaces the character and leaves the attribute 0x2E from the write before.
  s.PlainWriteAt(1, 4, "P");
  EXPECT_EQ(s.At(1, 4), (Cell{'P', 0x2E}));
  s.WriteAt(1, 26, 0x1F, "off");  // below the screen: nothing
}

TEST(Screen, FramedBoxStyles) {
  Screen s;
  s.FramedBox(2, 2, 5, 4, 14, 1, 1);
  EXPECT_EQ(s.At(2, 2).ch, cp437::kTopLeft);
  EXPECT_EQ(s.At(5, 2).ch, cp437::kTopRight);
  EXPECT_EQ(s.At(2, 4).ch, cp437::kBottomLeft);
  EXPECT_EQ(s.At(5, 4).ch, cp437::kBottomRight);
  EXPECT_EQ(s.At(3, 2).ch, cp437::kHorizontal);
  EXPECT_EQ(s.At(2, 3).ch, cp437::kVertical);
  EXPECT_EQ(s.At(3, 3), (Cell{' ', 0x1E}));
  // Style 0 overwrites the old frame with blanks; ink 0 on paper 4 gives 4 * 16 + 0 = 0x40.
  s.FramedBox(2, 2, 5, 4, 0, 4, 0);
  EXPECT_EQ(s.At(2, 2), (Cell{' ', 0x40}));
}

TEST(Screen, WindowStackRestoresCellsAndCursorInOrder) {
  Screen s;
  s.WriteAt(1, 1, 0x07, "base");
  s.SetCursor(4, 5);
  s.OpenWindow(1, 1, 80, 25, 0, 0, 0);
  s.SetCursor(10, 10);
  s.WriteAt(1, 1, 0x1F, "one");
  s.OpenWindow(1, 1, 10, 3, 4, 4, 0);
  EXPECT_EQ(s.WindowDepth(), 2u);
  s.CloseWindow();
  EXPECT_EQ(s.TextAt(1, 1, 3), "one");
  EXPECT_EQ(s.CursorCol(), 10);
  s.CloseWindow();
  EXPECT_EQ(s.TextAt(1, 1, 4), "base");
  EXPECT_EQ(s.CursorRow(), 5);
  s.CloseWindow();  // empty stack: nothing
  EXPECT_EQ(s.TextAt(1, 1, 4), "base");
}

TEST(Screen, RecolourKeepsCharacters) {
  Screen s;
  s.WriteAt(5, 8, 0x1F, "step");
  // Ink 7 on paper 1 gives 0x17; column 76 lies just past the area and keeps its 0x07.
  s.Recolour(5, 8, 75, 9, 7, 1);
  EXPECT_EQ(s.At(5, 8), (Cell{'s', 0x17}));
  EXPECT_EQ(s.At(75, 9).attr, 0x17);
  EXPECT_EQ(s.At(76, 9).attr, 0x07);
}

}  // namespace
}  // namespace console
