#pragma once
// The boxes after the stick download: the compiler error box and the final result box.
#include <string>

#include "lang/diagnostics.h"
#include "app/tool_ui.h"

namespace stick {

// Over the instruction window; ResultLine1 then holds the "Can Not Be Transferred" line.
void ShowCompilerError(app::ToolUi& stickSide, lang::ErrorReporter& reporter,
                       const std::string& sourceName);

struct ResultFacts {
  std::string sourceName;
  int byteEstimate = 0;
  bool zrkThrottle = false;
  bool throttleDigital = false;
};

// The error, or the bytes used (with the switch advice when the ZRK throttle is in use); waits
// for a fresh key.
void ShowResult(app::ToolUi& stickSide, lang::ErrorReporter& reporter, const ResultFacts& facts);

}  // namespace stick
