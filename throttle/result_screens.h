#pragma once
// The boxes that end a throttle run: the compiler error box over the instruction window, and
// the result box with either the error or the bytes used and the switch advice.
#include <string>

#include "lang/diagnostics.h"
#include "app/tool_ui.h"

namespace throttle {

struct ResultFacts {
  std::string sourceName;
  // What a successful download leaves for the result box.
  int fillIndex = 0;
  int throttleImageLast = 124;
  int gameType = 0;
  bool hatUsed = false;
};

// The switch advice of the result box for a switch code of SwitchCodeFor.
std::string SwitchAdvice(const std::string& switchCode);

// Shows the reported error, then how the file fares; beeps and holds it for two seconds.
void ShowCompilerError(app::ToolUi& ui, lang::ErrorReporter& reporter,
                       const std::string& sourceName);

// The error box when an error was reported, else the download box; then waits for a fresh key.
void ShowResult(app::ToolUi& ui, lang::ErrorReporter& reporter, const ResultFacts& facts);

}  // namespace throttle
