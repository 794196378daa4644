/*
 * Takes one run from the command line to the exit status. ReadCommandLine fills options_ and
 * sourceStamp_, DownloadSteps compiles into compiled_ and sends the image, and Run then records
 * the download and shows the result. The steps pass failures on through reporter_, whose flag
 * decides whether the next step runs, while file and run-time errors arrive as exceptions. StartUp
 * must come first, as it loads the settings the others work with.
 */
#include "throttle/run_flow.h"

#include "platform/error_text.h"
#include "app/download_steps.h"
#include "app/transfer_box.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "throttle/records.h"
#include "throttle/title_screen.h"

namespace throttle {

RunFlow::RunFlow(console::Console& console, ledlink::Link& link, std::vector<std::string> params,
                 std::string dir)
    : con_(console),
      dir_(std::move(dir)),
      params_(std::move(params)),
      ui_(console, cfg_),
      channel_(link.NewChannel(ledlink::Controller::Throttle)) {}

void RunFlow::StartUp() {
  size_ = formats::ThrottleSize{};
  compiled_ = throttle_compiler::CompileResult{};
  channel_->LedDelay = 0;
  con_.screen.ClearScreen();
  config::ReadConfig(cfg_, dir_);
  channel_->LedDelay = cfg_.LedDelay;
  reporter_.Clear();
  alreadyLoaded_ = false;
  transferred_ = false;
}

void RunFlow::ReadCommandLine() {
  options_ = ParseRunOptions(params_);
  channel_->UseBiosLeds = options_.UseBiosLeds;
  const std::string& source = options_.SourceName;
  if (options_.NoSourceGiven) reporter_.ReportError("No .ADV File Specified");
  // The reporter keeps the last error, so without the flag test "Can't Find" would replace "No
  // .ADV File Specified".
  if (!platform::FileExists(source, dir_) && !reporter_.ErrorFlag())
    reporter_.ReportError(platform::Join("Can't Find ", source));
  // Returning here leaves the download record untouched when there is no source to check.
  if (reporter_.ErrorFlag()) return;
  const CheckedSource check = CheckDownloadRecord(ui_, dir_, source);
  // Stays false when the user chooses to download an unchanged file anyway, so Run goes on.
  alreadyLoaded_ = check.alreadyLoaded;
  sourceStamp_ = check.stamp;
}

void RunFlow::DownloadSteps() {
  app::DownloadActions actions;
  actions.send = [this] {
    throttle_compiler::CompileInput in;
    in.sourceName = options_.SourceName;
    in.baseDir = dir_;
    // Read when send runs, not earlier: the user's download answer sets size_ through
    // actions.throttleSize, to 252 for the larger throttle, for example.
    in.throttleImageLast = size_.ThrottleImageLast;
    in.keyPending = [this] { return con_.keys.Pending(); };
    compiled_ = throttle_compiler::Compile(in, reporter_);
    // Returning before the transfer means a failed compile sends nothing.
    if (reporter_.ErrorFlag()) return false;
    app::TransferThrottleImage(*channel_, ui_, compiled_.image, size_.ThrottleImageLast);
    return true;
  };
  actions.showError = [this] { ShowCompilerError(ui_, reporter_, options_.SourceName); };
  actions.throttleSize = &size_;
  app::RunDownloadSteps(ui_, *channel_, app::kThrottleSteps, actions);
}

int RunFlow::Run() {
  StartUp();
  OpenInstructionScreen(ui_);
  ui_.FlushKeyboard();
  try {
    ReadCommandLine();
    if (!alreadyLoaded_ && !reporter_.ErrorFlag()) {
      DownloadSteps();
      // DownloadSteps comes back without an error only when the image went out whole; a cut
      // transfer or an interrupt leaves by exception, past this.
      transferred_ = !reporter_.ErrorFlag();
    }
    // Recorded before the result box waits for a key, so an interrupt at that box does not lose a
    // finished download.
    if (transferred_)
      RecordDownload(ui_, dir_, options_.SourceName, sourceStamp_,
                     SwitchCodeFor(compiled_.gameType, compiled_.hatUsed));
    if (!alreadyLoaded_)
      ShowResult(ui_, reporter_,
                 {options_.SourceName, compiled_.fillIndex, size_.ThrottleImageLast,
                  compiled_.gameType, compiled_.hatUsed});
  } catch (const platform::RunError& e) {
    endedBy_ = e;
    return EndWithRunError(e.Code());
  }
  con_.screen.CloseWindow();
  con_.screen.ClearScreen();
  // Errors held only in reporter_, such as a compile error or a missing source, also end with
  // status 0.
  return 0;
}

int RunFlow::EndWithRunError(int code) {
  reporter_.ReportError(platform::IoErrorText(code, platform::Tool::Throttle));
  return code;
}

}  // namespace throttle
