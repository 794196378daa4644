#include "stick/run_flow.h"

#include "platform/error_text.h"
#include "app/download_steps.h"
#include "app/transfer_box.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "formats/record_lock.h"
#include "formats/svqload_record.h"
#include "stick/records.h"
#include "stick/result_screens.h"
#include "stick/title_screen.h"

namespace stick {

RunFlow::StickSide::StickSide(console::Console& console, ledlink::Link& link)
    : helpers(console, cfg), channel(link.NewChannel(ledlink::Controller::Stick)) {}

RunFlow::RunFlow(console::Console& console, ledlink::Link& link, std::vector<std::string> params,
                 std::string dir)
    : console_(console),
      params_(std::move(params)),
      dir_(std::move(dir)),
      stick_(console, link),
      throttle_(console, link) {}

int RunFlow::EndWithRunError(int code) {
  reporter_.ReportError(platform::IoErrorText(code, platform::Tool::Stick));
  return code;
}

int RunFlow::Run() {
  throttle_.ReadConfig(dir_);
  stick_.helpers.WaitKeyboardQuiet();
  // From here on the run-error handler is in place.
  try {
    return RunFromCommandLine();
  } catch (const platform::RunError& e) {
    endedBy_ = e;
    return EndWithRunError(e.Code());
  }
}

int RunFlow::RunFromCommandLine() {
  reporter_.Clear();
  stick_.cfg.LedDelay = 0;
  config::ReadStickConfig(stick_.cfg, hbxThrottle_, dir_);
  stick_.channel->LedDelay = stick_.cfg.LedDelay;

  options_ = ParseRunOptions(params_);
  stick_.channel->UseBiosLeds = options_.UseBiosLeds;
  if (!options_.QuietRun) ShowTitleScreen(stick_.helpers);
  const std::string& source = options_.SourceName;
  if (source.empty()) reporter_.ReportError("No .K7R File Specified");
  if (!reporter_.ErrorFlag() && !platform::FileExists(source, dir_))
    reporter_.ReportError(platform::Join("Can't Find ", source));
  if (!reporter_.ErrorFlag()) {
    const CheckedSource check =
        CheckDownloadRecord(stick_.helpers, dir_, source, options_.QuietRun);
    alreadyLoaded_ = check.alreadyLoaded;
    sourceStamp_ = check.stamp;
  }

  // An unchanged file in quiet mode: the screen is left exactly as it was.
  if (alreadyLoaded_ && options_.QuietRun) return 0;
  if (options_.QuietRun) ShowTitleScreen(stick_.helpers);

  if (!alreadyLoaded_ && !reporter_.ErrorFlag()) {
    DownloadSteps();
    // DownloadSteps comes back without an error only when the image went out whole; a cut
    // transfer or an interrupt leaves by exception, past this.
    transferred_ = !reporter_.ErrorFlag();
    if (transferred_) RecordDownload(stick_.helpers, dir_, source, sourceStamp_);
  }
  if (!alreadyLoaded_)
    ShowResult(stick_.helpers, reporter_,
               {source, compiled_.byteEstimate, compiled_.zrkThrottle, compiled_.throttleDigital});
  // A compile error does not clear ZrkThrottle: the throttle still wants its setup program.
  if (compiled_.zrkThrottle) ThrottleSetupCheck();
  return Exit();
}

void RunFlow::DownloadSteps() {
  app::ToolUi& ui = stick_.helpers;
  app::DownloadActions actions;
  actions.stickAnswered = [this](int key) {
    if (key == console::kBackspace) stickSupportsHbx_ = true;
  };
  actions.send = [&] {
    stick_compiler::CompileInput in;
    in.sourceName = options_.SourceName;
    in.baseDir = dir_;
    in.config = &stick_.cfg;
    in.hbxThrottle = hbxThrottle_;
    in.stickSupportsHbx = stickSupportsHbx_;
    in.keyPending = [this] { return console_.keys.Pending(); };
    compiled_ = stick_compiler::Compile(in, reporter_);
    if (reporter_.ErrorFlag()) return false;
    app::TransferStickImage(*stick_.channel, ui, compiled_.image);
    return true;
  };
  actions.showError = [&] { ShowCompilerError(ui, reporter_, options_.SourceName); };
  app::RunDownloadSteps(ui, *stick_.channel, app::kStickSteps, actions);
}

void RunFlow::ThrottleSetupCheck() {
  const bool digital = compiled_.throttleDigital;
  {
    const formats::RecordLock lock(dir_, formats::kThrottleRecordFile, SleepOn(stick_.helpers));
    if (ThrottleRecordProgram(dir_) == formats::kSetupProgramName) {
      formats::WriteSvqRecord(dir_, formats::SetupProgramRecord(digital));
      return;
    }
  }
  // N leaves SVQLOAD.DAT alone, so the question comes again next time.
  if (!throttle_.AskThrottleSetup()) return;
  throttle_.RunThrottleSetup(digital, options_.ThrottleUsesBiosLeds);
  // The setup program is in whatever the record said meanwhile: nothing to read first.
  const formats::RecordLock lock(dir_, formats::kThrottleRecordFile, SleepOn(stick_.helpers));
  formats::WriteSvqRecord(dir_, formats::SetupProgramRecord(digital));
}

int RunFlow::Exit() {
  console_.screen.CloseWindow();
  console_.screen.CloseWindow();
  console_.screen.ClearScreen();
  return 0;
}

}  // namespace stick
