#pragma once
// The title bar and the empty instruction window both download screens start from.
#include "app/tool_ui.h"

namespace stick {

inline constexpr const char* kVersion = "3.10";

// A full-screen black window with the title bar and the instruction window, in the colours of
// `side`. The stick screens and the throttle setup screens both open one.
void OpenInstructionScreen(app::ToolUi& side);

// The stick tool's first screen: the screen cleared, then the instruction screen.
void ShowTitleScreen(app::ToolUi& stickSide);

}  // namespace stick
