#include "lang/diagnostics.h"

#include <gtest/gtest.h>

#include <memory>

namespace lang {
namespace {

// A lexer stand-in: its line and the place of its token in hand can be moved.
class FakeSource final : public PositionSource {
 public:
  long LineCount() const override { return line; }
  Location Where() const override {
    Location l;
    l.at = FilePlace{"JET1.K7R", line, column};
    return l;
  }
  long line = 0;
  int column = 0;
};

TEST(ErrorReporter, FirstKeepsTheFirstErrorLastTheLatest) {
  struct Case {
    ErrorReporter::Keep keep;
    const char* text;
    int column;
  } cases[] = {
      {ErrorReporter::Keep::First, "ERROR at line 3: Invalid Rate Parameter", 5},
      {ErrorReporter::Keep::Last, "ERROR at line 7: Invalid Button ID", 9},
  };
  for (const auto& c : cases) {
    ErrorReporter r(c.keep);
    FakeSource s;
    r.BeginCompile(s);
    s.line = 3;
    s.column = 5;
    r.ReportError("Invalid Rate Parameter");
    s.line = 7;
    s.column = 9;
    r.ReportError("Invalid Button ID");
    r.EndCompile();
    EXPECT_TRUE(r.ErrorFlag());
    EXPECT_EQ(r.Text(), c.text);
    EXPECT_EQ(r.Recorded().where.at.column, c.column);
    EXPECT_EQ(r.Recorded().where.at.line, c.column == 5 ? 3 : 7);
  }
}

TEST(ErrorReporter, OutsideACompileThereIsNoLineAndNoPlace) {
  ErrorReporter r(ErrorReporter::Keep::First);
  r.ReportError("No .K7R File Specified");
  EXPECT_EQ(r.Text(), "ERROR: No .K7R File Specified");
  EXPECT_FALSE(r.Recorded().where.Known());
  EXPECT_EQ(r.Recorded().message, "No .K7R File Specified");
}

// A file error that ends a compile is recorded after the compiler is gone: the line and place
// it last gave stand.
TEST(ErrorReporter, ASourceThatGoesAwayLeavesItsLastPlace) {
  ErrorReporter r(ErrorReporter::Keep::Last);
  auto s = std::make_unique<FakeSource>();
  r.BeginCompile(*s);
  s->line = 2;
  s->column = 6;
  r.Detach(*s);
  s.reset();
  r.ReportFileError("File Not Found", "PLANE.M7R");
  EXPECT_EQ(r.Text(), "ERROR at line 2: File Not Found");
  EXPECT_EQ(r.Recorded().file, "PLANE.M7R");
  EXPECT_EQ(r.Recorded().where.at.column, 6);
}

TEST(ErrorReporter, AGivenPlaceReplacesTheTokensAndClearStartsARun) {
  ErrorReporter r(ErrorReporter::Keep::First);
  FakeSource s;
  s.line = 4;
  r.BeginCompile(s);
  Location inMacroFile;
  inMacroFile.at = FilePlace{"FLIGHT.M7R", 9, 1};
  r.ReportError("Macro Definition Table Full", inMacroFile);
  EXPECT_EQ(r.Text(), "ERROR at line 4: Macro Definition Table Full");
  EXPECT_EQ(r.Recorded().where.at.file, "FLIGHT.M7R");
  EXPECT_EQ(r.Recorded().where.at.line, 9);

  // The statement loop starts again: the flag goes, the text stays until a new error.
  r.ClearErrorFlag();
  EXPECT_FALSE(r.ErrorFlag());
  EXPECT_EQ(r.Text(), "ERROR at line 4: Macro Definition Table Full");
  r.MarkCompilerErrorShown();
  r.Clear();
  EXPECT_FALSE(r.ErrorFlag());
  EXPECT_FALSE(r.Compiling());
  EXPECT_FALSE(r.CompilerErrorShown());
}

}  // namespace
}  // namespace lang
