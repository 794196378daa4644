/*
 * Draws the title and instruction screen and the two error boxes on an 80 by 25 text screen,
 * taking the colours from the ToolUi it is given. Positions count from 1, column before row, and
 * each box is drawn before the text inside it. The two error boxes are linked through the
 * ErrorReporter: showing the first sets a mark that changes what the second says, so they need the
 * same reporter.
 */
#include "app/tool_screens.h"

#include "platform/message_file_name.h"
#include "platform/short_string.h"

namespace app {

void OpenInstructionScreen(ToolUi& ui, int titleCol, const std::string& title) {
  console::Screen& screen = ui.screen();
  const auto& cfg = ui.cfg();
  screen.OpenWindow(1, 1, 80, 25, 0, 0, 0);
  ui.RaisedBox(1, 1, 80, 3, cfg.TitleFrameInk, cfg.TitlePaper);
  screen.WriteAt(titleCol, 2, ToolUi::Attr(cfg.Title()), title);
  ui.RaisedBox(3, 5, 78, 25, cfg.PromptFrameInk, cfg.PromptPaper);
  screen.WriteAt(30, 6, ToolUi::Attr(cfg.PromptTitle()), "DOWNLOADING INSTRUCTIONS");
}

void ShowCompilerErrorBox(ToolUi& ui, lang::ErrorReporter& reporter, const std::string& sourceName,
                          const std::string& controller) {
  const auto& cfg = ui.cfg();
  const auto message = ToolUi::Attr(cfg.Message());
  // ShowLoadErrorBox reads this mark; without it that box would repeat the compiler's text instead
  // of naming the file.
  reporter.MarkCompilerErrorShown();
  ui.RaisedBox(8, 14, 73, 20, cfg.MessageFrameInk, cfg.MessagePaper);
  // Fourteen letters from column 34 end at 47, centred in the box from 8 to 73.
  ui.screen().WriteAt(34, 15, ToolUi::Attr(cfg.MessageTitle()), "COMPILER ERROR");
  ui.screen().WriteAt(13, 16, message,
                      "The following has been reported by the " + controller + " Compiler:");
  ui.WriteCentred(17, message, reporter.Text());
  const std::string notSent = platform::Short("The File " + platform::MessageFileName(sourceName) +
                                              " Can Not Be Transferred to the " + controller);
  ui.WriteCentred(19, message, notSent);
  ui.AlertBeep();
}

void ShowLoadErrorBox(ToolUi& ui, lang::ErrorReporter& reporter, const std::string& sourceName,
                      const std::string& controller) {
  const auto& cfg = ui.cfg();
  const auto message = ToolUi::Attr(cfg.Message());
  ui.RaisedBox(11, 13, 70, 17, cfg.MessageFrameInk, cfg.MessagePaper);
  // After the compiler error box the file is named; an error found before compiling is shown.
  const std::string first = reporter.CompilerErrorShown()
                                ? platform::Join(platform::MessageFileName(sourceName),
                                                 " Has Not Been Downloaded to the " + controller)
                                : reporter.Text();
  ui.screen().WriteAt(32, 14, ToolUi::Attr(cfg.MessageTitle()), "COMPILE/LOAD ERROR");
  ui.WriteCentred(15, message, first);
  // This only draws the prompt; waiting for the key is left to the caller.
  ui.WriteCentred(16, message, kPressAnyKey);
}

}  // namespace app
