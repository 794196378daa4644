#include "console/helpers.h"

#include <gtest/gtest.h>

#include "console/test_console.h"

namespace console {
namespace {

struct Side {
  TestConsole t;
  ConsoleHelpers h{t.console};
};

TEST(RaisedBox, BottomAndRightEdgesTurnBlack) {
  Side s;
  s.h.RaisedBox(1, 1, 80, 3, 15, 7);
  for (int c = 2; c <= 80; ++c) EXPECT_EQ(s.t.screen.At(c, 3).attr, 0x70) << c;
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(s.t.screen.At(80, r).attr, 0x70) << r;
  EXPECT_EQ(s.t.screen.At(1, 3).attr, 0x7F);  // bottom-left corner keeps the frame ink
  for (int c = 1; c < 80; ++c) EXPECT_EQ(s.t.screen.At(c, 1).attr, 0x7F) << c;
  EXPECT_EQ(s.t.screen.At(1, 2).attr, 0x7F);
}

TEST(Beeps, ShortBeepOnlyWhenAskedAlertAlwaysSounds) {
  Side s;
  s.h.ShortBeep(true);
  s.h.AlertBeep();
  EXPECT_EQ(s.t.tone.Tones(), (std::vector<int>{1000, 800, 600}));
  EXPECT_EQ(s.t.clock.NowUs(), (20 + 150 + 100) * 1000);
  Side quiet;
  quiet.h.ShortBeep(false);
  quiet.h.AlertBeep();
  EXPECT_EQ(quiet.t.tone.Tones(), (std::vector<int>{800, 600}));
  EXPECT_EQ(quiet.t.tone.events.back().hz, 0);  // every beep ends in silence
}

TEST(KeyWaits, EnterIgnoresBackspaceAndOtherKeys) {
  Side s;
  s.t.keys.TypeText("\bx\r");
  s.h.WaitEnter();
  EXPECT_EQ(s.t.keys.Remaining(), 0u);
  EXPECT_TRUE(s.t.tone.Tones().empty());
}

TEST(KeyWaits, EnterOrBackspaceReturnsEitherAndBeepsOnce) {
  Side s;
  s.t.keys.TypeText(std::string("a\0b\b", 4));
  EXPECT_EQ(s.h.WaitEnterOrBackspace(true), kBackspace);
  EXPECT_EQ(s.t.tone.Tones(), std::vector<int>{1000});
  EXPECT_EQ(s.t.keys.controllerAnswersAwaited, 1);
}

TEST(KeyWaits, FreshKeyDropsWhatWasTypedBefore) {
  Side s;
  s.t.keys.TypeText("old");
  s.t.keys.Type('n', 150000);
  EXPECT_EQ(s.h.WaitFreshKey(), 'n');
}

TEST(KeyboardQuiet, NineTenthsOfASecondWithoutKeys) {
  Side s;
  s.h.WaitKeyboardQuiet();
  EXPECT_EQ(s.t.clock.NowUs(), 900000);
}

TEST(KeyboardQuiet, AKeyStartsTheCountAgain) {
  Side s;
  s.t.keys.TypeAt('x', 450000);  // arrives during the fifth 100 ms step
  s.t.keys.TypeAt('y', 460000);
  s.h.WaitKeyboardQuiet();
  // Seen at 500 ms: both dropped, 20 ms drain, 100 ms wait, then the full 900 ms.
  EXPECT_EQ(s.t.clock.NowUs(), 500000 + 20000 + 100000 + 900000);
  EXPECT_EQ(s.t.keys.Remaining(), 0u);
}

TEST(KeyboardQuiet, KeyInTheFinalCheckGoesBackToTheCount) {
  Side s;
  s.t.keys.TypeAt('x', 850000);
  s.h.WaitKeyboardQuiet();
  EXPECT_EQ(s.t.clock.NowUs(), 900000 + 20000 + 100000 + 900000);
}

TEST(FlushKeyboard, ReturnsHalfASecondAfterTheLastKey) {
  Side s;
  s.t.keys.TypeAt('a', 0);
  s.t.keys.TypeAt('b', 300000);
  s.h.FlushKeyboard();
  EXPECT_EQ(s.t.keys.Remaining(), 0u);
  EXPECT_EQ(s.t.clock.NowUs(), 1000000);  // 'b' seen at 500 ms, then 500 ms of quiet
}

TEST(YesNo, OnlyYyNnEndTheWait) {
  Side s;
  s.t.keys.TypeText("\r\bqY");
  EXPECT_EQ(s.h.WaitYesNo(), 'Y');
}

TEST(TextHelpers, CentreColumn) {
  EXPECT_EQ(CentreColumn("DOWNLOAD COMPLETE"), 33);
  EXPECT_EQ(CentreColumn(std::string(82, 'x')), 0);
}

// A key without a character arrives as 0 and a second code; no wait may take the second code
// for a key of its own. Alt+2 is 0, 121: not a "y".
TEST(KeyWaits, AKeyWithoutACharacterIsReadWholeAndDropped) {
  const auto typeThen = [](Side& s, int second, int last) {
    s.t.keys.Type(0);
    s.t.keys.Type(second);
    s.t.keys.Type(last);
  };
  {
    Side s;
    typeThen(s, 121, 'n');
    EXPECT_EQ(s.h.WaitYesNo(), 'n');
  }
  {
    Side s;
    typeThen(s, 'Y', 'N');
    EXPECT_EQ(s.h.WaitYesNo(), 'N');
  }
  {
    Side s;
    typeThen(s, kEnter, kBackspace);
    EXPECT_EQ(s.h.WaitEnterOrBackspace(true), kBackspace);
  }
  {
    Side s;
    typeThen(s, kEnter, 'x');
    s.t.keys.Type(kEnter);
    s.h.WaitEnter();
    EXPECT_EQ(s.t.keys.Remaining(), 0u);
  }
  {
    Side s;
    typeThen(s, 121, 'x');
    EXPECT_EQ(s.h.WaitAnyKey(), 0);
    EXPECT_EQ(s.t.keys.Remaining(), 1u) << "the second code went with its key";
  }
  {
    Side s;
    s.t.keys.Type(0, 150000);  // after the keys typed before are dropped
    s.t.keys.Type(121);
    s.t.keys.Type('y');
    EXPECT_EQ(s.h.WaitFreshKey(), 0);
    EXPECT_EQ(s.t.keys.Remaining(), 1u) << "the second code went with its key";
  }
}

}  // namespace
}  // namespace console
