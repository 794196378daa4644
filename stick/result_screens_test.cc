/*
 * Checks the stick's result boxes on an in-memory screen, with a virtual clock, scripted keys and
 * recorded tones. The tests fill a reporter or leave it empty, call the screen functions, then
 * read text and frame corners back by column and row. A key is queued before ShowResult, which
 * waits for one.
 */
#include "stick/result_screens.h"

#include <gtest/gtest.h>

#include "console/test_console.h"

namespace stick {
namespace {

struct ResultFixture : ::testing::Test {
  console::TestConsole t;
  config::ToolConfig cfg;
  // Built from t and cfg, so it has to be declared after them.
  app::ToolUi ui{t.console, cfg};
  lang::ErrorReporter reporter{lang::ErrorReporter::Keep::First};

  std::string Centred(int row, const std::string& text) const {
    return CentredOn(t.screen, row, text);
  }
  // The 25 characters of "Press Any Key to Continue" start at column 41 - 12 = 29. The screen is a
  // parameter because one test makes its own consoles.
  static std::string CentredOn(const console::Screen& s, int row, const std::string& text) {
    return s.TextAt(41 - static_cast<int>(text.size() / 2), row, static_cast<int>(text.size()));
  }
};

TEST_F(ResultFixture, CompileErrorThenResultBeepsOnce) {
  const lang::LineCounter line12([] { return 12L; });
  reporter.BeginCompile(line12);
  reporter.ReportError("Invalid Rate Parameter");
  reporter.ReportError("VELK Must Be Updated To Use HBX");  // the first error is kept
  ShowCompilerError(ui, reporter, "C:\\GAMES\\JET1.K7R");
  EXPECT_EQ(t.screen.TextAt(34, 15, 14), "COMPILER ERROR");
  EXPECT_EQ(t.screen.TextAt(13, 16, 53), "The following has been reported by the VELK Compiler:");
  EXPECT_EQ(Centred(17, "ERROR at line 12: Invalid Rate Parameter"),
            "ERROR at line 12: Invalid Rate Parameter");
  EXPECT_EQ(Centred(19, "The File JET1.K7R Can Not Be Transferred to the VELK"),
            "The File JET1.K7R Can Not Be Transferred to the VELK");
  EXPECT_EQ(t.screen.At(8, 14).ch, console::cp437::kTopLeft);
  EXPECT_EQ(t.screen.At(73, 20).ch, console::cp437::kBottomRight);
  // The last 500 ms are ShowCompilerError's own delay; no key is queued yet, so it cannot be
  // waiting for one.
  EXPECT_EQ(t.clock.NowUs(), (150 + 100 + 500) * 1000);

  t.keys.Type('x', 1'000'000);
  // The throttle flag is set on purpose: the error box must still win over the switch advice.
  ShowResult(ui, reporter, {"C:\\GAMES\\JET1.K7R", 300, true, false});
  EXPECT_EQ(t.screen.TextAt(32, 14, 18), "COMPILE/LOAD ERROR");
  EXPECT_EQ(Centred(15, "JET1.K7R Has Not Been Downloaded to the VELK"),
            "JET1.K7R Has Not Been Downloaded to the VELK");
  EXPECT_EQ(Centred(16, "Press Any Key to Continue"), "Press Any Key to Continue");
  EXPECT_EQ(t.screen.At(11, 13).ch, console::cp437::kTopLeft);
  EXPECT_EQ(t.screen.At(70, 17).ch, console::cp437::kBottomRight);
  // One pair of tones for both calls: the result box stayed silent after the compiler error box.
  EXPECT_EQ(t.tone.Tones(), (std::vector<int>{800, 600}));
  EXPECT_EQ(t.keys.Remaining(), 0u);
}

// ShowCompilerError is not called here, so the result box has to sound the alert itself.
TEST_F(ResultFixture, ErrorBeforeCompilingShowsItsOwnTextAndBeeps) {
  reporter.ReportError("No .K7R File Specified");
  t.keys.Type('x', 1'000'000);
  ShowResult(ui, reporter, {"", 122, false, false});
  EXPECT_EQ(Centred(15, "ERROR: No .K7R File Specified"), "ERROR: No .K7R File Specified");
  EXPECT_EQ(t.tone.Tones(), (std::vector<int>{800, 600}));
}

TEST_F(ResultFixture, SuccessFormsWithAndWithoutTheZrk) {
  struct Case {
    bool zrk, digital;
    std::string advice;
    int bottom, right, pressRow;
  } cases[] = {
      {false, false, "", 17, 70, 16},
      {true, false, "Set the RED SVQ Switch to Analog and the BLACK to Digital", 18, 72, 17},
      {true, true, "Set the RED and the BLACK SVQ Switches to Digital", 18, 72, 17},
  };
  // A new console for each case starts the tones, keys and clock afresh.
  for (const auto& c : cases) {
    console::TestConsole tc;
    app::ToolUi side{tc.console, cfg};
    lang::ErrorReporter r{lang::ErrorReporter::Keep::First};
    // Keys already waiting are dropped: only a fresh key ends the wait.
    tc.keys.TypeText("ab");
    tc.keys.Type('c', 2'000'000);
    ShowResult(side, r, {"JET1.", 345, c.zrk, c.digital});
    EXPECT_EQ(tc.screen.TextAt(33, 14, 17), "DOWNLOAD COMPLETE");
    EXPECT_EQ(CentredOn(tc.screen, 15, "JET1 Used 345 of 1024 Available Bytes"),
              "JET1 Used 345 of 1024 Available Bytes");
    if (c.zrk) {
      EXPECT_EQ(CentredOn(tc.screen, 16, c.advice), c.advice);
    }
    EXPECT_EQ(CentredOn(tc.screen, c.pressRow, "Press Any Key to Continue"),
              "Press Any Key to Continue");
    EXPECT_EQ(tc.screen.At(c.right, c.bottom).ch, console::cp437::kBottomRight);
    EXPECT_EQ(tc.tone.Tones(), (std::vector<int>{800, 600}));
    EXPECT_EQ(tc.keys.Remaining(), 0u);
    // The clock has reached the time of 'c', so the waiting "ab" did not end the wait.
    EXPECT_GE(tc.clock.NowUs(), 2'000'000);
  }
}

// The path has 12 + 90 + 9 = 111 characters and the message 129, so centring would start it at 41
// - 64 = -23. It starts at column 1 instead, and its first 80 characters fill the row, covering
// the box frame there.
TEST_F(ResultFixture, TextsWiderThanTheScreenStartAtColumnOneAndAreClipped) {
  const std::string path = "/HOME/PILOT/" + std::string(90, 'D') + "/JET1.K7R";
  reporter.ReportError("Can't Find " + path);
  t.keys.Type('x', 1'000'000);
  ShowResult(ui, reporter, {path, 0, false, false});
  const std::string text = "ERROR: Can't Find " + path;
  EXPECT_EQ(t.screen.RowText(15), text.substr(0, 80));
}

}  // namespace
}  // namespace stick
