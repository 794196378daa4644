/*
 * Reports how a stick download went, in one or two boxes. After a failed compile ShowCompilerError
 * draws the first and moves on after a short pause; ShowResult then draws the last and waits for a
 * key. Both take the same reporter, which carries the error, and whether its box was shown, from
 * one call to the other.
 */
#include "stick/result_screens.h"

#include "lang/line_prep.h"
#include "platform/message_file_name.h"
#include "app/tool_screens.h"
#include "platform/short_string.h"

namespace stick {
namespace {

// A source of "JET1." with an estimate of 345 gives "JET1 Used 345 of 1024 Available Bytes".
std::string UsedBytesLine(const ResultFacts& facts) {
  return platform::Short(platform::MessageFileName(facts.sourceName) + " Used " +
                         std::to_string(facts.byteEstimate) + " of 1024 Available Bytes");
}

}  // namespace

void ShowCompilerError(app::ToolUi& side, lang::ErrorReporter& reporter,
                       const std::string& sourceName) {
  app::ShowCompilerErrorBox(side, reporter, sourceName, "VELK");
  side.console().clock.DelayMs(500);
}

void ShowResult(app::ToolUi& side, lang::ErrorReporter& reporter, const ResultFacts& facts) {
  const auto& cfg = side.cfg();
  const auto message = app::ToolUi::Attr(cfg.Message());
  const auto title = app::ToolUi::Attr(cfg.MessageTitle());
  console::Screen& screen = side.screen();
  // Tested before zrkThrottle, which a compile error can leave set: a failed run must not show the
  // success text.
  if (reporter.ErrorFlag()) {
    app::ShowLoadErrorBox(side, reporter, facts.sourceName, "VELK");
  } else if (facts.zrkThrottle) {
    side.RaisedBox(9, 13, 72, 18, cfg.MessageFrameInk, cfg.MessagePaper);
    screen.WriteAt(33, 14, title, "DOWNLOAD COMPLETE");
    side.WriteCentred(15, message, UsedBytesLine(facts));
    side.WriteCentred(17, message, app::kPressAnyKey);
    side.WriteCentred(16, message,
                      facts.throttleDigital
                          ? "Set the RED and the BLACK SVQ Switches to Digital"
                          : "Set the RED SVQ Switch to Analog and the BLACK to Digital");
  } else {
    side.RaisedBox(11, 13, 70, 17, cfg.MessageFrameInk, cfg.MessagePaper);
    screen.WriteAt(33, 14, title, "DOWNLOAD COMPLETE");
    side.WriteCentred(15, message, UsedBytesLine(facts));
    side.WriteCentred(16, message, app::kPressAnyKey);
  }
  // The compiler error box has already sounded the alert for this failure.
  if (!reporter.CompilerErrorShown()) side.AlertBeep();
  side.WaitFreshKey();
}

}  // namespace stick
