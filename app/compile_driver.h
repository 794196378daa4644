#pragma once
// PROGRAM --compile FILE [--output OUT]: compiles without screen, keyboard or LEDs, for both
// tools. The tool says how it compiles; the driver owns the name rules, the reporter, the
// exit statuses and what goes to stdout and stderr.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "lang/diagnostics.h"
#include "lang/statement_record.h"
#include "app/tool_settings.h"
#include "platform/error_text.h"

namespace app {

struct CompiledImage {
  std::vector<std::uint8_t> bytes;  // what --output writes, check byte first
  std::string summary;              // the line printed on success
  std::size_t used = 0;             // the bytes the image really takes (a listing's last figure)
};

struct CompileOnlyTool {
  platform::Tool tool;
  const char* extension;  // ".K7R", ".ADV": appended to a name without a dot
  lang::ErrorReporter::Keep keep;
  // Runs first, as the tool's start-up would (reading CV.CFG); may throw platform::RunError.
  std::function<void()> startUp;
  // Compiles `sourceName` (it exists), telling `onStatement` (may be empty) of each
  // statement. Nothing when the compile reported an error.
  std::function<std::optional<CompiledImage>(const std::string& sourceName,
                                             lang::ErrorReporter& reporter,
                                             const lang::StatementObserver& onStatement)>
      compile;
  // What a listing measures the estimate against, counted as the summary line counts: the
  // stick's 1000 image bytes; the throttle's whole memory (128 or 256), whose figures stand 3
  // above the image part a download fills.
  int estimateLimit = 0;
  int estimateOffset = 0;
};

// The exit status: 0 on success, 1 on a compile or image error, the DOS code of a file or
// run-time error. `image`, when given, receives what compiled (--check times its download).
int CompileOnlyMain(const CompileOnlyTool& tool, const ToolSettings& settings, std::ostream& out,
                    std::ostream& err, std::optional<CompiledImage>* image = nullptr);

}  // namespace app
