#pragma once
// The screens both tools draw alike, told apart only by their title and the controller's name.
#include <string>

#include "lang/diagnostics.h"
#include "app/tool_ui.h"

namespace app {

// The last line of the result boxes.
inline constexpr const char* kPressAnyKey = "Press Any Key to Continue";

}  // namespace app

namespace app {

// A full-screen black window with the title bar (`title` written from `titleCol`) and the
// empty instruction window, in the colours of `ui`.
void OpenInstructionScreen(ToolUi& ui, int titleCol, const std::string& title);

// What the compiler reported, and that `sourceName` cannot go to `controller`; that line
// becomes the reported text. Ends with the alert beep.
void ShowCompilerErrorBox(ToolUi& ui, lang::ErrorReporter& reporter, const std::string& sourceName,
                          const std::string& controller);

// The result box of a run that failed. After a compiler error box it says the file has not
// been downloaded to `controller`; an error found before compiling keeps its own text.
void ShowLoadErrorBox(ToolUi& ui, lang::ErrorReporter& reporter, const std::string& sourceName,
                      const std::string& controller);

}  // namespace app
