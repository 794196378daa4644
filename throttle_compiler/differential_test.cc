// The compiler's own lexer against the plain one written straight from the rules, on random
// programs: every result must be the same, image, summary, figures, error text and place.
#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "testing/differential.h"
#include "throttle_compiler/compile.h"
#include "throttle_compiler/plain_lexer.h"

namespace throttle_compiler {
namespace {

using test_support::CompileOutcome;

CompileOutcome CompileOneWay(const std::string& dir, const std::string& sourceName, bool plain,
                             bool keyWaiting) {
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
  CompileInput in;
  in.sourceName = sourceName;
  in.baseDir = dir;
  // Both memories, by turns.
  in.throttleImageLast =
      sourceName.size() % 2 == 1 ? formats::kThrottleImageLast128 : formats::kThrottleImageLast256;
  if (keyWaiting) in.keyPending = [] { return true; };
  if (plain) in.referenceLexer = PlainLexer::Factory();
  CompileOutcome out;
  try {
    const CompileResult r = Compile(in, reporter);
    out.hasImage = r.hasImage;
    out.image.assign(r.image.begin(), r.image.end());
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

TEST(ThrottleDifferential, TheLexerAgreesWithThePlainOneOnRandomPrograms) {
  const int programs = test_support::DifferentialPrograms(3000);
  const auto run = test_support::RunDifferential(test_support::GenLanguage::Throttle,
                                                 test_support::DifferentialSeed(20261221), programs,
                                                 CompileOneWay);
  ASSERT_EQ(run.firstDifference, "");
  // The programs must reach both ends: compiles that make images and compiles that fail.
  EXPECT_GT(run.images, programs / 10);
  EXPECT_LT(run.images, programs * 9 / 10);
}

// The program that showed a macro name handed out as a token losing its key.
TEST(ThrottleDifferential, AMacroNameFirstInAMacroTextIsStillAKey) {
  test_support::ScratchDir dir("throttle_diff_case");
  dir.Write("M.MDF", "XYZ=F12\nF12=b\n");
  dir.Write("P.ADV", "MDEF M\nGAME 1 20\nBTN W1 XYZ\nTHR 2 3 1 2 3 4 5 6\nEOF\n");
  for (bool plain : {false, true}) {
    const CompileOutcome out = CompileOneWay(dir.path(), "P.ADV", plain, false);
    EXPECT_EQ(out.summary, "P.ADV Used 49 of 128 Available Bytes") << plain;
    EXPECT_EQ(out.text, "") << plain;
  }
}

}  // namespace
}  // namespace throttle_compiler
