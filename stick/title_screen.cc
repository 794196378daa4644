/*
 * Draws the opening screens, with one function supplying title and version so that the stick and
 * throttle screens show the same.
 */
#include "stick/title_screen.h"

#include <string>

#include "app/tool_screens.h"

namespace stick {

void OpenInstructionScreen(app::ToolUi& side) {
  app::OpenInstructionScreen(side, 17,
                             std::string("Corvane VELK Compile/Download Utility v") + kVersion);
}

void ShowTitleScreen(app::ToolUi& stickSide) {
  stickSide.screen().ClearScreen();
  OpenInstructionScreen(stickSide);
}

}  // namespace stick
