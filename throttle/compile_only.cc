/*
 * Compiles one throttle source in a single pass and reports through two streams and an exit
 * status. The options are checked before the compiler is set up, then the source name is completed
 * and looked up. The image is built and written only while the reporter's error flag is clear, and
 * the summary line comes last, after any output file is written.
 */
#include "throttle/compile_only.h"

#include <string>

#include "console/error_reporter.h"
#include "console/io_error_text.h"
#include "console/message_file_name.h"
#include "console/no_keys.h"
#include "platform/binary_file.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "throttle/throttle_compiler.h"

namespace throttle {
namespace {

constexpr int kCompileFailed = 1;

}  // namespace

int CompileOnlyMain(const platform::CommandLine& cl, std::ostream& out, std::ostream& err) {
  console::ThrottleSize size;
  if (const auto memory = cl.Value("memory")) {
    if (*memory == "128") {
      size.ThrottleImageLast = 124;
    } else if (*memory == "256") {
      size.ThrottleImageLast = 252;
    } else {
      err << "svqload: --memory must be 128 or 256\n";
      return kCompileFailed;
    }
    size.ThrottleSizeOpen = false;
  }
  const auto output = cl.Value("output");
  if (output && output->empty()) {
    err << "svqload: --output needs a file name\n";
    return kCompileFailed;
  }

  console::ErrorReporter reporter(console::ErrorReporter::Keep::Last);
  console::NoKeys keys;
  ThrottleCompiler compiler(reporter, keys);
  compiler.size = size;

  std::string sourceName = platform::UpperCase(cl.Param(1));
  if (sourceName.empty()) reporter.ReportError("No .ADV File Specified");
  if (sourceName.find('.') == std::string::npos) sourceName += ".ADV";
  // The flag test keeps the missing-name message from being replaced by a "Can't Find .ADV" one.
  if (!reporter.ErrorFlag && !platform::FileExists(sourceName))
    reporter.ReportError("Can't Find " + sourceName);
  if (reporter.ErrorFlag) {
    err << reporter.ResultLine1 << '\n';
    return kCompileFailed;
  }

  try {
    // Set only around the source pass: an exception from there leaves it set and the message names
    // a line, while one from writing the output does not.
    reporter.Compiling = true;
    compiler.CompileThrottleSource(sourceName);
    reporter.Compiling = false;
    if (!reporter.ErrorFlag) compiler.BuildThrottleImage();
    if (reporter.ErrorFlag) {
      err << reporter.ResultLine1 << '\n';
      return kCompileFailed;
    }
    const auto image = compiler.ThrottleImage().first(
        static_cast<std::size_t>(compiler.ThrottleImageLast() + 1));
    if (output) platform::WriteBinaryFile(*output, image);
  } catch (const platform::RunError& e) {
    reporter.ReportError(console::IoErrorText(e.Code(), console::Tool::Throttle));
    err << reporter.ResultLine1 << '\n';
    return e.Code();
  }
  // An image filled to index 44 with last index 124 prints 47 of 128.
  out << console::MessageFileName(sourceName) << " Used " << compiler.FillIndex() + 3 << " of "
      << compiler.ThrottleImageLast() + 4 << " Available Bytes\n";
  return 0;
}

}  // namespace throttle
