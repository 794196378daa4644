#include "stick/throttle_setup.h"

#include "link/transfer.h"
#include "stick/title_screen.h"

namespace stick {

using console::ConsoleHelpers;

ThrottleSetupSide::ThrottleSetupSide(console::Console& console, ledlink::Link& link)
    : helpers_(console, cfg_, &size_), channel_(link.NewChannel(ledlink::Controller::Throttle)) {}

void ThrottleSetupSide::ReadConfig(const std::string& dir) {
  image_.fill(0);
  size_ = formats::ThrottleSize{};
  cfg_.LedDelay = 0;
  config::ReadConfig(cfg_, dir);
  channel_->LedDelay = cfg_.LedDelay;
}

bool ThrottleSetupSide::AskThrottleSetup() {
  console::Screen& screen = helpers_.screen();
  const auto message = ConsoleHelpers::Attr(cfg_.Message());
  screen.OpenWindow(9, 13, 72, 18, cfg_.MessagePaper, cfg_.MessagePaper, 0);
  helpers_.RaisedBox(9, 13, 72, 18, cfg_.MessageFrameInk, cfg_.MessagePaper);
  screen.WriteAt(19, 14, ConsoleHelpers::Attr(cfg_.MessageTitle()),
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
  console::Screen& screen = helpers_.screen();
  const auto prompt = ConsoleHelpers::Attr(cfg_.Prompt());
  OpenInstructionScreen(helpers_);
  helpers_.FlushKeyboard();
  channel_->UseBiosLeds = useBiosLeds;

  screen.WriteAt(5, 8, prompt,
                 "1. To enter Download Mode, place the Red ZRK Mode Switch in the ANALOG");
  screen.WriteAt(5, 9, prompt,
                 "   position, then switch it to the CALIBRATE position and press ENTER.");
  helpers_.WaitEnter();
  helpers_.ShortBeep();
  helpers_.Dim(5, 8, 75, 9);

  screen.WriteAt(5, 11, prompt,
                 "2. To begin Download, press Button #1 on the ZRK and then IMMEDIATELY");
  screen.WriteAt(5, 12, prompt,
                 "   release it. It may take several seconds to clear the ZRK buffer.");
  helpers_.WaitDownloadAnswer();
  helpers_.Dim(5, 11, 75, 12);

  formats::BuildSetupImage(image_);
  ledlink::TransferThrottleImage(*channel_, helpers_, image_, size_.ThrottleImageLast);
  helpers_.Dim(8, 14, 73, 20);

  screen.WriteAt(5, 22, prompt,
                 "3. Transfer is complete. Pull the throttle all the way back, place the");
  screen.WriteAt(5, 23, prompt,
                 "   Red Mode Switch in the DIGITAL position and press Button #1.");
  helpers_.WaitDownloadAnswerAndDim();
  helpers_.Dim(8, 14, 73, 20);
  helpers_.Dim(5, 22, 75, 23);

  helpers_.FlushKeyboard();
  channel_->PulseLeds();
  ShowSetupResult(throttleDigital);
}

void ThrottleSetupSide::ShowSetupResult(bool throttleDigital) {
  const auto message = ConsoleHelpers::Attr(cfg_.Message());
  helpers_.RaisedBox(8, 13, 73, 18, cfg_.MessageFrameInk, cfg_.MessagePaper);
  helpers_.screen().WriteAt(33, 14, ConsoleHelpers::Attr(cfg_.MessageTitle()),
                            "DOWNLOAD COMPLETE");
  helpers_.WriteCentred(15, message, "VELK Interface Program Successfully Downloaded");
  helpers_.WriteCentred(16, message,
                        throttleDigital
                            ? "Set Both the RED Switch and the BLACK Switch to Digital"
                            : "Set the RED Switch to Analog and the BLACK Switch to Digital");
  helpers_.WriteCentred(17, message, "Press Any Key to Continue");
  helpers_.WaitAnyKey();
}

}  // namespace stick
