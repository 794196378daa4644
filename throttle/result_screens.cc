#include "throttle/result_screens.h"

#include "platform/message_file_name.h"
#include "app/tool_screens.h"
#include "platform/short_string.h"
#include "throttle/records.h"

namespace throttle {

std::string SwitchAdvice(const std::string& switchCode) {
  if (switchCode == "AD") return "Set the RED Switch to Analog and the BLACK Switch to Digital";
  if (switchCode == "DD") return "Set Both the RED Switch and the BLACK Switch to Digital";
  return "Set the RED Switch to Digital and the BLACK Switch to Analog";
}

void ResultScreens::ShowCompilerError(const std::string& sourceName) {
  app::ShowCompilerErrorBox(ui_, reporter_, sourceName, "Sarvek");
  ui_.console().clock.DelayMs(2000);
}

void ResultScreens::ShowDownloaded(const std::string& fileName, const DownloadSummary& summary) {
  const auto& cfg = ui_.cfg();
  const auto message = console::ConsoleHelpers::Attr(cfg.Message());
  ui_.RaisedBox(8, 13, 73, 18, cfg.MessageFrameInk, cfg.MessagePaper);
  ui_.screen().WriteAt(33, 14, console::ConsoleHelpers::Attr(cfg.MessageTitle()),
                       "DOWNLOAD COMPLETE");
  const std::string used =
      platform::Short(fileName + " Used " + std::to_string(summary.fillIndex + 3) + " of " +
                      std::to_string(summary.throttleImageLast + 4) + " Available Bytes");
  ui_.WriteCentred(15, message, used);
  ui_.WriteCentred(16, message, SwitchAdvice(SwitchCodeFor(summary.gameType, summary.hatUsed)));
  ui_.WriteCentred(17, message, app::kPressAnyKey);
}

void ResultScreens::ShowResult(const std::string& sourceName, const DownloadSummary& summary) {
  if (reporter_.ErrorFlag())
    app::ShowLoadErrorBox(ui_, reporter_, sourceName, "Sarvek");
  else
    ShowDownloaded(platform::MessageFileName(sourceName), summary);
  ui_.WaitFreshKey();
}

}  // namespace throttle
