/*
 * Puts the already-loaded question in a window over the current screen and turns the key pressed
 * into a yes or no. The optional reminder makes the box one row taller and pushes the question
 * down by one.
 */
#include "app/record_question.h"

#include "platform/short_string.h"

namespace app {

bool AskDownloadAnyway(ToolUi& ui, const AlreadyLoadedQuestion& q) {
  console::Screen& screen = ui.screen();
  const auto& cfg = ui.cfg();
  const auto message = ToolUi::Attr(cfg.Message());
  const int bottom = q.reminder ? 18 : 17;
  screen.OpenWindow(q.left, 13, q.right, bottom, cfg.MessagePaper, cfg.MessagePaper, 0);
  ui.RaisedBox(q.left, 13, q.right, bottom, cfg.MessageFrameInk, cfg.MessagePaper);
  screen.WriteAt(21, 14, ToolUi::Attr(cfg.MessageTitle()), q.title);
  // Half the base name's length, rounded down, shifts the line left: JET1 starts at column 17, an
  // eight-character name at 15. The extension does not count.
  screen.WriteAt(19 - static_cast<int>(q.baseName.size() / 2), 15, message,
                 platform::Join(q.baseName + q.ext, q.lastByLine));
  // The next free row: the question lands on 16, or on 17 below a reminder, one row above the
  // bottom edge either way.
  int row = 16;
  if (q.reminder) {
    if (q.reminderCol)
      screen.WriteAt(*q.reminderCol, row, message, *q.reminder);
    else
      ui.WriteCentred(row, message, *q.reminder);
    ++row;
  }
  screen.WriteAt(20, row, message, "Do You Wish to Download It Anyway(Y or N)?");
  ui.AlertBeep();
  const int answer = ui.WaitYesNo();
  screen.CloseWindow();
  return answer == 'Y' || answer == 'y';
}

}  // namespace app
