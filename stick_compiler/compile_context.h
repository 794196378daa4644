#pragma once
// What the statement compilers share besides the lexer and the blocks: the reporter, the
// stick-side settings that USE overrides, and the program options bound for the header.
#include <cstdint>
#include <string>

#include "config/tool_config.h"
#include "formats/stick_layout.h"
#include "lang/diagnostics.h"

namespace stick_compiler {

namespace image_flag = formats::stick_flag;

struct ThrottleUse {
  bool& HbxThrottle;
  bool& ZrkThrottle;
  bool& ThrottleDigital;
};

struct CompileContext {
  lang::ErrorReporter& reporter;
  config::ToolConfig& config;
  ThrottleUse throttle;
  int Rate = 1;
  std::uint8_t ImageFlags = 0;
  std::uint8_t ButtonFlags = 0;
  bool EndOfSource = false;

  bool Failed() const { return reporter.ErrorFlag(); }
  void Report(const std::string& message) { reporter.ReportError(message); }
};

}  // namespace stick_compiler
