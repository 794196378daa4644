// The compiler's own lexer against the plain one written straight from the rules, on random
// programs: every result must be the same, image, summary, figures, error text and place.
#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "stick_compiler/compile.h"
#include "stick_compiler/plain_lexer.h"
#include "testing/differential.h"

namespace stick_compiler {
namespace {

using test_support::CompileOutcome;

CompileOutcome CompileOneWay(const std::string& dir, const std::string& sourceName, bool plain,
                             bool keyWaiting) {
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
  config::ToolConfig cfg;
  CompileInput in;
  in.sourceName = sourceName;
  in.baseDir = dir;
  in.config = &cfg;
  if (keyWaiting) in.keyPending = [] { return true; };
  if (plain) in.referenceLexer = PlainLexer::Factory();
  CompileOutcome out;
  try {
    const CompileResult r = Compile(in, reporter);
    out.hasImage = r.HasImage();
    out.image = r.image;
    out.summary = r.SummaryLine(sourceName);
    out.lineCount = r.lineCount;
    out.byteEstimate = r.byteEstimate;
    out.fillIndex = r.fillIndex;
  } catch (const platform::RunError& e) {
    out.runError = e.Code();
  }
  out.TakeReport(reporter);
  return out;
}

TEST(StickDifferential, TheLexerAgreesWithThePlainOneOnRandomPrograms) {
  const int programs = test_support::DifferentialPrograms(3000);
  const auto run = test_support::RunDifferential(test_support::GenLanguage::Stick,
                                                 test_support::DifferentialSeed(20261221), programs,
                                                 CompileOneWay);
  ASSERT_EQ(run.firstDifference, "");
  // The programs must reach both ends: compiles that make images and compiles that fail.
  EXPECT_GT(run.images, programs / 10);
  EXPECT_LT(run.images, programs * 9 / 10);
}

// The two programs that showed a macro name handed out as a token losing its key.
TEST(StickDifferential, AMacroNameFirstInAMacroTextIsStillAKey) {
  test_support::ScratchDir dir("stick_diff_case");
  dir.Write("M.M7R", "XYZ=F12\nF12=b\n");
  dir.Write("P.K7R", "MDEF M\nBTN S1 XYZ\n");
  for (bool plain : {false, true}) {
    const CompileOutcome out = CompileOneWay(dir.path(), "P.K7R", plain, false);
    EXPECT_EQ(out.summary, "P.K7R Used 124 of 1024 Available Bytes") << plain;
    EXPECT_EQ(out.text, "") << plain;
  }
}

}  // namespace
}  // namespace stick_compiler
