#include "stick/run_flow.h"

#include "console/io_error_text.h"
#include "link/transfer.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "stick/download_records.h"
#include "stick/record_check.h"
#include "stick/result_screens.h"
#include "stick/title_screen.h"

namespace stick {

StickTool::StickSide::StickSide(console::Console& console, ledlink::Link& link)
    : helpers(console, cfg), channel(link.NewChannel(ledlink::Controller::Stick)) {}

StickTool::StickTool(console::Console& console, ledlink::Link& link, platform::CommandLine cl,
                     std::string dir)
    : console_(console),
      cl_(std::move(cl)),
      dir_(std::move(dir)),
      stick_(console, link),
      throttle_(console, link),
      compiler_(reporter_, console.keys, stick_.cfg, dir_) {
  reporter_.LineCount = [this] { return compiler_.LineCount(); };
}

int StickTool::EndWithRunError(int code) {
  reporter_.ReportError(console::IoErrorText(code, console::Tool::Stick));
  return code;
}

int StickTool::Run() {
  compiler_.InitCompiler();
  compiler_.ClearMacroStore();
  throttle_.ReadConfig(dir_);
  stick_.helpers.WaitKeyboardQuiet();
  // From here on the termination handler is in place.
  try {
    return RunFromCommandLine();
  } catch (const platform::RunError& e) {
    endedBy_ = e;
    return EndWithRunError(e.Code());
  }
}

int StickTool::RunFromCommandLine() {
  reporter_.Compiling = false;
  reporter_.ErrorFlag = false;
  reporter_.CompilerErrorShown = false;
  stick_.cfg.LedDelay = 0;
  config::ReadStickConfig(stick_.cfg, compiler_.HbxThrottle, dir_);
  stick_.channel->LedDelay = stick_.cfg.LedDelay;

  options_ = ParseRunOptions(cl_);
  stick_.channel->UseBiosLeds = options_.UseBiosLeds;
  if (!options_.QuietRun) ShowTitleScreen(stick_.helpers);
  const std::string& source = options_.SourceName;
  if (source.empty()) reporter_.ReportError("No .K7R File Specified");
  if (!reporter_.ErrorFlag && !platform::FileExists(source, dir_))
    reporter_.ReportError(platform::Join("Can't Find ", source));
  if (!reporter_.ErrorFlag)
    alreadyLoaded_ = CheckDownloadRecord(stick_.helpers, dir_, source, options_.QuietRun);

  // An unchanged file in quiet mode: the screen is left exactly as it was.
  if (alreadyLoaded_ && options_.QuietRun) {
    compiler_.ClearMacroStore();
    return 0;
  }
  if (options_.QuietRun) ShowTitleScreen(stick_.helpers);

  if (!alreadyLoaded_ && !reporter_.ErrorFlag) DownloadSteps();
  if (!alreadyLoaded_)
    ShowResult(stick_.helpers, reporter_,
               {source, compiler_.ByteEstimate(), compiler_.ZrkThrottle, compiler_.ThrottleDigital});
  // A compile error does not clear ZrkThrottle: the throttle still wants its setup program.
  if (compiler_.ZrkThrottle) ThrottleSetupCheck();
  return Exit();
}

void StickTool::DownloadSteps() {
  console::ConsoleHelpers& ui = stick_.helpers;
  console::Screen& screen = ui.screen();
  const auto prompt = console::ConsoleHelpers::Attr(stick_.cfg.Prompt());

  screen.WriteAt(5, 8, prompt,
                 "1. To enter Download Mode, place the VELK Base Mode Switch in the RUN");
  screen.WriteAt(5, 9, prompt,
                 "   position, then switch it to the DOWNLOAD position and press ENTER.");
  ui.WaitEnter();
  ui.ShortBeep();
  ui.Dim(5, 8, 75, 9);

  screen.WriteAt(5, 11, prompt,
                 "2. To begin Download, press Button S1 on the VELK and then IMMEDIATELY");
  screen.WriteAt(5, 12, prompt,
                 "   release it. It may take several seconds to clear the VELK buffer.");
  if (ui.WaitEnterOrBackspace() == console::kBackspace) stickSupportsHbx_ = true;
  console_.clock.DelayMs(1000);
  ui.Dim(5, 11, 75, 12);

  reporter_.Compiling = true;
  compiler_.FetchNext(options_.SourceName);
  reporter_.Compiling = false;
  if (compiler_.HbxThrottle && !stickSupportsHbx_)
    reporter_.ReportError("VELK Must Be Updated To Use HBX");
  if (!reporter_.ErrorFlag) compiler_.BuildStickImage();
  if (!reporter_.ErrorFlag)
    ledlink::TransferStickImage(*stick_.channel, ui, compiler_.Image());

  std::string prefix;
  if (reporter_.ErrorFlag) {
    ShowCompilerError(ui, reporter_, options_.SourceName);
    prefix = "3. File Not Transferred. ";
  } else {
    prefix = "3. Transfer is complete. ";
    console_.clock.DelayMs(200);
    ui.Dim(8, 14, 73, 20);
  }
  screen.WriteAt(5, 22, prompt, prefix + "To complete the Download, place the VELK Base");
  screen.WriteAt(5, 23, prompt, "   Mode Switch in the RUN position and press Button S1.");
  if (ui.WaitEnterOrBackspace() == console::kBackspace) stickSupportsHbx_ = true;
  ui.Dim(8, 14, 73, 20);
  ui.Dim(5, 22, 75, 23);
  ui.WaitKeyboardQuiet();
  stick_.channel->PulseLeds();
}

void StickTool::ThrottleSetupCheck() {
  const bool digital = compiler_.ThrottleDigital;
  if (ThrottleRecordProgram(dir_) == kSetupProgramName) {
    WriteSetupRecord(dir_, digital);
    return;
  }
  // N leaves SVQLOAD.DAT alone, so the question comes again next time.
  if (!throttle_.AskThrottleSetup()) return;
  throttle_.RunThrottleSetup(digital, options_.ThrottleUsesBiosLeds);
  WriteSetupRecord(dir_, digital);
}

int StickTool::Exit() {
  console_.screen.CloseWindow();
  console_.screen.CloseWindow();
  console_.screen.ClearScreen();
  compiler_.ClearMacroStore();
  return 0;
}

}  // namespace stick
