#pragma once
// The title bar and the empty instruction window the download screen starts from.
#include "app/tool_ui.h"

namespace throttle {

inline constexpr const char* kVersion = "6.00";

// A full-screen black window with the title bar and the instruction window, in the colours of
// `ui`. The run clears the screen itself, before it reads CV.CFG, so this is the whole title.
void OpenInstructionScreen(app::ToolUi& ui);

}  // namespace throttle
