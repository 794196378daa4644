/*
 * Compiles the source named on the command line and turns the outcome into an exit status.
 * CompileOnlyMain calls Compile and catches run errors and exhausted memory, so these reach the
 * same reporter as language errors and one line goes to err at the end.
 */
#include "stick_compiler/compile_only.h"

#include <new>

#include "config/tool_config.h"
#include "console/error_reporter.h"
#include "console/io_error_text.h"
#include "console/message_file_name.h"
#include "console/no_keys.h"
#include "platform/binary_file.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "stick_compiler/stick_compiler.h"

namespace stick_compiler {
namespace {

// The heap overflow code of the original's run time: an internal error.
constexpr int kOutOfHeap = 203;

int Compile(const platform::CommandLine& cl, console::ErrorReporter& reporter,
            std::ostream& out) {
  console::NoKeys keys;
  config::ToolConfig cfg;
  StickCompiler compiler(reporter, keys, cfg);
  config::ReadStickConfig(cfg, compiler.HbxThrottle);

  std::string source = platform::UpperCase(cl.Param(1));
  if (source.empty()) {
    reporter.ReportError("No .K7R File Specified");
    return 1;
  }
  // PROG becomes PROG.K7R; a dot anywhere in the name leaves it as given.
  if (source.find('.') == std::string::npos) source = platform::Join(source, ".K7R");
  if (!platform::FileExists(source)) {
    reporter.ReportError("Can't Find " + source);
    return 1;
  }

  // A RunError from FetchNext skips the reset below, so Compiling is still true when
  // CompileOnlyMain's handler reports it.
  reporter.Compiling = true;
  compiler.FetchNext(source);
  reporter.Compiling = false;
  if (!reporter.ErrorFlag) compiler.BuildStickImage();
  // Tested again because building the image can report an error too.
  if (reporter.ErrorFlag) return 1;

  // Written before the summary line, so an exception from the write leaves no success text on out.
  if (const auto output = cl.Value("output")) platform::WriteBinaryFile(*output, compiler.Image());
  out << console::MessageFileName(source) << " Used " << compiler.ByteEstimate()
      << " of 1024 Available Bytes\n";
  return 0;
}

}  // namespace

int CompileOnlyMain(const platform::CommandLine& cl, std::ostream& out, std::ostream& err) {
  console::ErrorReporter reporter(console::ErrorReporter::Keep::First);
  int status = 0;
  try {
    status = Compile(cl, reporter, out);
  } catch (const platform::RunError& e) {
    // As the termination handler records it: with the line number while compiling.
    reporter.ReportError(console::IoErrorText(e.Code(), console::Tool::Stick));
    status = e.Code();
  } catch (const std::bad_alloc&) {
    reporter.ReportError(console::IoErrorText(kOutOfHeap, console::Tool::Stick));
    status = kOutOfHeap;
  }
  if (status != 0) err << reporter.ResultLine1 << '\n';
  return status;
}

}  // namespace stick_compiler
