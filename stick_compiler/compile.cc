/*
 * Turns one source into a stick image and its figures. Compile sets up a StickCompiler, has
 * FetchNext read the source between BeginCompile and EndCompile, and builds the image only if no
 * error was reported by then. Errors live in the shared reporter, and the figures are copied out
 * even when the image stays empty.
 */
#include "stick_compiler/compile.h"

#include "platform/message_file_name.h"
#include "stick_compiler/stick_compiler.h"

namespace stick_compiler {

std::string CompileResult::SummaryLine(const std::string& sourceName) const {
  return platform::MessageFileName(sourceName) + " Used " + std::to_string(byteEstimate) +
         " of 1024 Available Bytes";
}

CompileResult Compile(const CompileInput& input, lang::ErrorReporter& reporter) {
  config::ToolConfig defaults;
  // USE writes through this reference, so with a null config its changes die with the local
  // defaults.
  config::ToolConfig& cfg = input.config ? *input.config : defaults;
  StickCompiler compiler(reporter, input.keyPending, cfg, input.baseDir);
  compiler.HbxThrottle = input.hbxThrottle;
  compiler.SetStatementObserver(input.onStatement);
  if (input.referenceLexer) compiler.UseReferenceLexer(input.referenceLexer);

  // Compiling stays set if a file error escapes, so its text carries the line number.
  reporter.BeginCompile(compiler.Positions());
  compiler.FetchNext(input.sourceName);
  reporter.EndCompile();
  // Checked after the source, which can change the throttle; an unset answer passes, only a
  // definite no fails.
  if (input.stickSupportsHbx && compiler.HbxThrottle && !*input.stickSupportsHbx)
    reporter.ReportError("VELK Must Be Updated To Use HBX");
  if (!reporter.ErrorFlag()) {
    const int before = compiler.ByteEstimate();
    compiler.BuildStickImage();
    if (input.onStatement && !reporter.ErrorFlag())
      input.onStatement({0, before, compiler.ByteEstimate()});
  }

  CompileResult r;
  if (!reporter.ErrorFlag()) r.image.assign(compiler.Image().begin(), compiler.Image().end());
  r.fillIndex = compiler.FillIndex();
  r.byteEstimate = compiler.ByteEstimate();
  r.lineCount = compiler.LineCount();
  r.hbxThrottle = compiler.HbxThrottle;
  r.zrkThrottle = compiler.ZrkThrottle;
  r.throttleDigital = compiler.ThrottleDigital;
  return r;
}

}  // namespace stick_compiler
