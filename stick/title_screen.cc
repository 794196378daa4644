#include "stick/title_screen.h"

#include <string>

namespace stick {

void OpenInstructionScreen(console::ConsoleHelpers& side) {
  console::Screen& screen = side.screen();
  const auto& cfg = side.cfg();
  screen.OpenWindow(1, 1, 80, 25, 0, 0, 0);
  side.RaisedBox(1, 1, 80, 3, cfg.TitleFrameInk, cfg.TitlePaper);
  screen.WriteAt(17, 2, console::ConsoleHelpers::Attr(cfg.Title()),
                 std::string("Corvane VELK Compile/Download Utility v") + kVersion);
  side.RaisedBox(3, 5, 78, 25, cfg.PromptFrameInk, cfg.PromptPaper);
  screen.WriteAt(30, 6, console::ConsoleHelpers::Attr(cfg.PromptTitle()),
                 "DOWNLOADING INSTRUCTIONS");
}

void ShowTitleScreen(console::ConsoleHelpers& stickSide) {
  stickSide.screen().ClearScreen();
  OpenInstructionScreen(stickSide);
}

}  // namespace stick
