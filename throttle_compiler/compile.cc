#include "throttle_compiler/compile.h"

#include "platform/message_file_name.h"
#include "throttle_compiler/throttle_compiler.h"

namespace throttle_compiler {

std::string CompileResult::SummaryLine(const std::string& sourceName) const {
  return platform::MessageFileName(sourceName) + " Used " + std::to_string(fillIndex + 3) + " of " +
         std::to_string(throttleImageLast + 4) + " Available Bytes";
}

CompileResult Compile(const CompileInput& input, lang::ErrorReporter& reporter) {
  ThrottleCompiler compiler(reporter, input.keyPending, input.baseDir);
  compiler.size.ThrottleImageLast = input.throttleImageLast;
  compiler.size.ThrottleSizeOpen = false;
  if (input.referenceLexer) compiler.UseReferenceLexer(input.referenceLexer);
  // The last statement's estimate, where the MT row and the layout take over.
  int lastEstimate = compiler.ByteEstimate();
  if (input.onStatement)
    compiler.SetStatementObserver([&](const lang::StatementRecord& r) {
      lastEstimate = r.estimateAfter;
      input.onStatement(r);
    });

  // Compiling stays set if a file error escapes, so its text carries the line number.
  reporter.BeginCompile(compiler.Positions());
  compiler.CompileThrottleSource(input.sourceName);
  reporter.EndCompile();
  if (!reporter.ErrorFlag()) {
    // The MT row was completed after the last statement; the layout is exact where the
    // estimate was not, so the listing ends at the bytes really used.
    compiler.BuildThrottleImage();
    if (input.onStatement && !reporter.ErrorFlag())
      input.onStatement({0, lastEstimate, compiler.FillIndex()});
  }

  CompileResult r;
  r.hasImage = !reporter.ErrorFlag();
  r.image = {};
  const auto built = compiler.ThrottleImage();
  std::copy(built.begin(), built.end(), r.image.begin());
  r.throttleImageLast = compiler.ThrottleImageLast();
  r.fillIndex = compiler.FillIndex();
  r.gameType = compiler.GameType();
  r.hatUsed = compiler.HatUsed();
  r.lineCount = compiler.LineCount();
  r.byteEstimate = compiler.ByteEstimate();
  r.overflowLine = compiler.OverflowLine();
  return r;
}

}  // namespace throttle_compiler
