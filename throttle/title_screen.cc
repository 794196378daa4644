/*
 * Joins the fixed title text with kVersion and leaves the drawing to app::OpenInstructionScreen.
 */
#include "throttle/title_screen.h"

#include <string>

#include "app/tool_screens.h"

namespace throttle {

void OpenInstructionScreen(app::ToolUi& ui) {
  app::OpenInstructionScreen(
      ui, 15, std::string("Corvane Sarvek ZRK Compile/Download Utility v") + kVersion);
}

}  // namespace throttle
