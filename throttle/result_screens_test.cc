/*
 * Checks what ShowCompilerError and ShowResult draw, using an in-memory screen, a virtual clock,
 * scripted keys and recorded tones. A test reports an error or leaves the reporter empty, queues a
 * key and calls the function. The reporter's state picks the box: the error box when it holds an
 * error, else the download box. The key must be queued before ShowResult is called, since that
 * call returns only once a key arrives.
 */
#include "throttle/result_screens.h"

#include <gtest/gtest.h>

#include "lang/line_prep.h"
#include "console/test_console.h"
#include "throttle/test_support.h"

namespace throttle {
namespace {

using testing::ShowsAt;

class Screens : public ::testing::Test {
 protected:
  bool Centred(int row, const std::string& text) const {
    return ShowsAt(t.screen, console::CentreColumn(text), row, text);
  }

  console::TestConsole t;
  config::ToolConfig cfg;
  // Members are built in declaration order, so t and cfg must stay above ui, which is built from
  // both.
  app::ToolUi ui{t.console, cfg};
  lang::ErrorReporter reporter{lang::ErrorReporter::Keep::Last};
};

TEST_F(Screens, CompileErrorShowsTheTextThenTheFileInBothBoxes) {
  // What is reported between BeginCompile and EndCompile gets the counter's line number in front,
  // here 12, and keeps it after EndCompile.
  const lang::LineCounter line12([] { return 12L; });
  reporter.BeginCompile(line12);
  reporter.ReportError("Error In Throttle Control Characters");
  reporter.EndCompile();
  ShowCompilerError(ui, reporter, "C:\\GAMES\\JET1.ADV");
  EXPECT_TRUE(ShowsAt(t.screen, 34, 15, "COMPILER ERROR"));
  EXPECT_EQ(t.screen.At(34, 15).attr, console::Screen::MakeAttr(14, 4));
  EXPECT_TRUE(ShowsAt(t.screen, 13, 16, "The following has been reported by the Sarvek Compiler:"));
  EXPECT_TRUE(Centred(17, "ERROR at line 12: Error In Throttle Control Characters"));
  EXPECT_TRUE(Centred(19, "The File JET1.ADV Can Not Be Transferred to the Sarvek"));
  EXPECT_EQ(t.screen.At(8, 14).ch, console::cp437::kTopLeft);
  EXPECT_EQ(t.screen.At(73, 20).ch, console::cp437::kBottomRight);
  EXPECT_EQ(t.tone.Tones(), (std::vector<int>{800, 600}));
  EXPECT_EQ(t.clock.NowUs(), (150 + 100 + 2000) * 1000);  // held two seconds after the beep

  t.keys.Type('x', 200'000);
  const std::int64_t before = t.clock.NowUs();
  // The reporter still holds the compile error, so this draws the error box; the remaining facts
  // can stay at their defaults.
  ShowResult(ui, reporter, {"C:\\GAMES\\JET1.ADV"});
  EXPECT_TRUE(ShowsAt(t.screen, 32, 14, "COMPILE/LOAD ERROR"));
  // A compile error is not repeated here, only the file's fate; errors reported outside a compile
  // show their own text on this row.
  EXPECT_TRUE(Centred(15, "JET1.ADV Has Not Been Downloaded to the Sarvek"));
  EXPECT_TRUE(Centred(16, "Press Any Key to Continue"));
  EXPECT_EQ(t.screen.At(11, 13).ch, console::cp437::kTopLeft);
  EXPECT_EQ(t.screen.At(70, 17).ch, console::cp437::kBottomRight);
  EXPECT_EQ(t.tone.Tones().size(), 2u);  // no second beep
  EXPECT_EQ(t.keys.Remaining(), 0u);
  EXPECT_GE(t.clock.NowUs() - before, 100'000);
}

TEST_F(Screens, ErrorsBeforeCompilingShowTheirOwnText) {
  struct Case {
    std::string message, shown;
  } cases[] = {
      {"No .ADV File Specified", "ERROR: No .ADV File Specified"},
      {"Can't Find JET9.ADV", "ERROR: Can't Find JET9.ADV"},
  };
  for (const auto& c : cases) {
    // The reporter is not cleared between cases: Keep::Last lets the second message replace the
    // first.
    reporter.ReportError(c.message);
    t.keys.Type(console::kEnter, 200'000);
    ShowResult(ui, reporter, {"JET9.ADV"});
    EXPECT_TRUE(Centred(15, c.shown)) << c.message;
  }
  EXPECT_TRUE(t.tone.events.empty());
}

// The text is 18 + 120 = 138 characters, wider than the 80-column screen, so centring would give
// 41 - 69 = -28; it has to start at column 1 instead.
TEST_F(Screens, AVeryLongErrorStartsAtTheLeftEdge) {
  const std::string path(120, 'P');
  reporter.ReportError("Can't Find " + path);
  t.keys.Type(console::kEnter, 200'000);
  ShowResult(ui, reporter, {path});
  EXPECT_TRUE(ShowsAt(t.screen, 1, 15, "ERROR: Can't Find PPP"));
}

// The bytes used are fillIndex + 3 and the total is throttleImageLast + 4: 27 and 124 give 30 of
// 128, 197 and 252 give 200 of 256.
TEST_F(Screens, DownloadCompleteGivesBytesAndAdvice) {
  struct Case {
    ResultFacts facts;
    std::string bytes, advice;
  } cases[] = {
      {{"JET1.ADV", 27, 124, 1, true},
       "JET1.ADV Used 30 of 128 Available Bytes",
       "Set Both the RED Switch and the BLACK Switch to Digital"},
      {{"JET1.ADV", 197, 252, 0, true},
       "JET1.ADV Used 200 of 256 Available Bytes",
       "Set the RED Switch to Analog and the BLACK Switch to Digital"},
      {{"JET1.ADV", 5, 124, 2, false},
       "JET1.ADV Used 8 of 128 Available Bytes",
       "Set the RED Switch to Digital and the BLACK Switch to Analog"},
  };
  for (const auto& c : cases) {
    // Each pass needs its own key, because ShowResult uses one up.
    t.keys.Type(' ', 200'000);
    ShowResult(ui, reporter, c.facts);
    EXPECT_TRUE(ShowsAt(t.screen, 33, 14, "DOWNLOAD COMPLETE"));
    EXPECT_TRUE(Centred(15, c.bytes)) << c.bytes;
    EXPECT_TRUE(Centred(16, c.advice)) << c.advice;
    EXPECT_TRUE(Centred(17, "Press Any Key to Continue"));
    EXPECT_EQ(t.screen.At(8, 13).ch, console::cp437::kTopLeft);
    EXPECT_EQ(t.screen.At(73, 18).ch, console::cp437::kBottomRight);
  }
  EXPECT_TRUE(t.tone.events.empty());
}

// The name "JET1." also loses its bare trailing dot in the text.
TEST_F(Screens, TheResultWaitsForAKeyPressedAfterItAppears) {
  t.keys.TypeAt('a', 0);          // typed before the box: dropped
  t.keys.TypeAt('b', 3'000'000);  // the user's answer
  ShowResult(ui, reporter, {"JET1.", 10, 124, 0, false});
  EXPECT_TRUE(Centred(15, "JET1 Used 13 of 128 Available Bytes"));
  EXPECT_EQ(t.keys.Remaining(), 0u);
  EXPECT_EQ(t.clock.NowUs(), 3'000'000);
}

}  // namespace
}  // namespace throttle
