/*
 * Draws the screens that report how a compile or a download went. ShowResult picks the load error
 * box or the download summary by the reporter's error flag, and the summary gets its switch advice
 * by passing the program's facts through SwitchCodeFor and SwitchAdvice.
 */
#include "throttle/result_screens.h"

#include "platform/message_file_name.h"
#include "app/tool_screens.h"
#include "platform/short_string.h"
#include "throttle/records.h"

namespace throttle {
namespace {

void ShowDownloaded(app::ToolUi& ui, const ResultFacts& facts) {
  const auto& cfg = ui.cfg();
  const auto message = app::ToolUi::Attr(cfg.Message());
  ui.RaisedBox(8, 13, 73, 18, cfg.MessageFrameInk, cfg.MessagePaper);
  ui.screen().WriteAt(33, 14, app::ToolUi::Attr(cfg.MessageTitle()), "DOWNLOAD COMPLETE");
  // A last index of 124 is shown as 128 available bytes and 252 as 256; a fillIndex of 41 is shown
  // as 44 used.
  const std::string used = platform::Short(
      platform::MessageFileName(facts.sourceName) + " Used " + std::to_string(facts.fillIndex + 3) +
      " of " + std::to_string(facts.throttleImageLast + 4) + " Available Bytes");
  ui.WriteCentred(15, message, used);
  ui.WriteCentred(16, message, SwitchAdvice(SwitchCodeFor(facts.gameType, facts.hatUsed)));
  ui.WriteCentred(17, message, app::kPressAnyKey);
}

}  // namespace

std::string SwitchAdvice(const std::string& switchCode) {
  if (switchCode == "AD") return "Set the RED Switch to Analog and the BLACK Switch to Digital";
  if (switchCode == "DD") return "Set Both the RED Switch and the BLACK Switch to Digital";
  // Reached by "DA" and by any unknown code.
  return "Set the RED Switch to Digital and the BLACK Switch to Analog";
}

void ShowCompilerError(app::ToolUi& ui, lang::ErrorReporter& reporter,
                       const std::string& sourceName) {
  app::ShowCompilerErrorBox(ui, reporter, sourceName, "Sarvek");
  // Holds the error for two seconds instead of waiting for a key as ShowResult does.
  ui.console().clock.DelayMs(2000);
}

void ShowResult(app::ToolUi& ui, lang::ErrorReporter& reporter, const ResultFacts& facts) {
  if (reporter.ErrorFlag())
    app::ShowLoadErrorBox(ui, reporter, facts.sourceName, "Sarvek");
  else
    ShowDownloaded(ui, facts);
  ui.WaitFreshKey();
}

}  // namespace throttle
