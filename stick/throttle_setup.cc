/*
 * Asks whether to download the throttle's setup program, runs that download and shows which
 * switches to set afterwards. The settings, size, LED channel and image buffer belong to one
 * object and are shared by its methods. ReadConfig comes first, since the boxes take their colours
 * from the settings and the channel its delay.
 */
#include "stick/throttle_setup.h"

#include "app/download_steps.h"
#include "app/transfer_box.h"
#include "stick/title_screen.h"

namespace stick {

using app::ToolUi;

ThrottleSetupSide::ThrottleSetupSide(console::Console& console, ledlink::Link& link)
    : helpers_(console, cfg_), channel_(link.NewChannel(ledlink::Controller::Throttle)) {}

// Image, size and delay are reset first, so nothing from an earlier read stays behind. The channel
// keeps its own delay, hence the copy once the file has been read.
void ThrottleSetupSide::ReadConfig(const std::string& dir) {
  image_.fill(0);
  size_ = formats::ThrottleSize{};
  cfg_.LedDelay = 0;
  config::ReadConfig(cfg_, dir);
  channel_->LedDelay = cfg_.LedDelay;
}

// The box is a window of its own, closed before the answer is returned. An answer other than Y or
// y counts as no.
bool ThrottleSetupSide::AskThrottleSetup() {
  console::Screen& screen = helpers_.screen();
  const auto message = ToolUi::Attr(cfg_.Message());
  screen.OpenWindow(9, 13, 72, 18, cfg_.MessagePaper, cfg_.MessagePaper, 0);
  helpers_.RaisedBox(9, 13, 72, 18, cfg_.MessageFrameInk, cfg_.MessagePaper);
  screen.WriteAt(19, 14, ToolUi::Attr(cfg_.MessageTitle()),
                 "THE SVQ HAS NOT BEEN SET UP FOR VELK OPERATION");
  screen.WriteAt(18, 15, message, "You must download the special VELK Setup Program");
  screen.WriteAt(18, 16, message, "          before you can use the SVQ.");
  screen.WriteAt(22, 17, message, "Do You Wish to Download It Now(Y or N)?");
  helpers_.AlertBeep();
  const int answer = helpers_.WaitYesNo();
  screen.CloseWindow();
  return answer == 'Y' || answer == 'y';
}

void ThrottleSetupSide::RunThrottleSetup(bool throttleDigital, bool useBiosLeds) {
  OpenInstructionScreen(helpers_);
  helpers_.FlushKeyboard();
  channel_->UseBiosLeds = useBiosLeds;

  app::DownloadActions actions;
  // The image is built only when this step runs. The size is also read then, so a value stored
  // through `throttleSize` beforehand is the one used.
  actions.send = [this] {
    formats::BuildSetupImage(image_);
    app::TransferThrottleImage(*channel_, helpers_, image_, size_.ThrottleImageLast);
    return true;
  };
  actions.throttleSize = &size_;
  app::RunDownloadSteps(helpers_, *channel_, app::kThrottleSteps, actions);
  ShowSetupResult(throttleDigital);
}

// Draws over the instruction screen without opening a window, then waits for a key. Only the RED
// switch depends on `throttleDigital`; BLACK is Digital either way.
void ThrottleSetupSide::ShowSetupResult(bool throttleDigital) {
  const auto message = ToolUi::Attr(cfg_.Message());
  helpers_.RaisedBox(8, 13, 73, 18, cfg_.MessageFrameInk, cfg_.MessagePaper);
  helpers_.screen().WriteAt(33, 14, ToolUi::Attr(cfg_.MessageTitle()), "DOWNLOAD COMPLETE");
  helpers_.WriteCentred(15, message, "VELK Interface Program Successfully Downloaded");
  helpers_.WriteCentred(16, message,
                        throttleDigital
                            ? "Set Both the RED Switch and the BLACK Switch to Digital"
                            : "Set the RED Switch to Analog and the BLACK Switch to Digital");
  helpers_.WriteCentred(17, message, "Press Any Key to Continue");
  helpers_.WaitAnyKey();
}

}  // namespace stick
