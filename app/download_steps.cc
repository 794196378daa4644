/*
 * Leads the user through a download: RunDownloadSteps shows each prompt, waits for a key, dims the
 * prompt, and calls send between steps 2 and 3. ControllerAnswer picks by the step table whether
 * the answer goes to the stickAnswered callback or through WaitThrottleAnswer, which may fix the
 * throttle's memory size. Step 3, the emptying of the keyboard and the LED pulse follow a failed
 * send too.
 */
#include "app/download_steps.h"

#include <string>

namespace app {
namespace {

// The transfer box, as the transfer draws it.
constexpr int kBoxLeft = 8, kBoxTop = 14, kBoxRight = 73, kBoxBottom = 20;
constexpr int kStepLeft = 5, kStepRight = 75;
constexpr int kStep1Row = 8, kStep2Row = 11, kStep3Row = 22;

void ShowStep(ToolUi& ui, int row, const std::string& line1, const char* line2) {
  const auto prompt = ToolUi::Attr(ui.cfg().Prompt());
  ui.screen().WriteAt(kStepLeft, row, prompt, line1);
  ui.screen().WriteAt(kStepLeft, row + 1, prompt, line2);
}

void DimStep(ToolUi& ui, int row) { ui.Dim(kStepLeft, row, kStepRight, row + 1); }

// dimOnAnswer and the one-second pause apply to the throttle branch only, so RunDownloadSteps dims
// the box itself after step 3.
int ControllerAnswer(ToolUi& ui, const ControllerSteps& steps, const DownloadActions& actions,
                     bool dimOnAnswer) {
  if (!steps.answersAreHbxSupport) return WaitThrottleAnswer(ui, actions.throttleSize, dimOnAnswer);
  const int key = ui.WaitEnterOrBackspace();
  if (actions.stickAnswered) actions.stickAnswered(key);
  return key;
}

}  // namespace

int WaitThrottleAnswer(ToolUi& ui, formats::ThrottleSize* size, bool dim) {
  const int k = ui.WaitEnterOrBackspace();
  if (size && size->ThrottleSizeOpen) {
    size->ThrottleImageLast =
        k == console::kEnter ? formats::kThrottleImageLast128 : formats::kThrottleImageLast256;
    // Closing the size here keeps the step 3 answer from overwriting the one given at step 2.
    size->ThrottleSizeOpen = false;
  }
  if (dim) ui.Dim(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  ui.console().clock.DelayMs(1000);
  return k;
}

bool RunDownloadSteps(ToolUi& ui, ledlink::LedChannel& channel, const ControllerSteps& steps,
                      const DownloadActions& actions) {
  ShowStep(ui, kStep1Row, steps.step1[0], steps.step1[1]);
  ui.WaitEnter();
  ui.ShortBeep();
  DimStep(ui, kStep1Row);

  ShowStep(ui, kStep2Row, steps.step2[0], steps.step2[1]);
  ControllerAnswer(ui, steps, actions, false);
  if (steps.msAfterStep2 > 0) ui.console().clock.DelayMs(steps.msAfterStep2);
  DimStep(ui, kStep2Row);

  // send must be set, and showError too if send can fail, since calling an empty std::function
  // throws; stickAnswered may be empty.
  const bool sent = actions.send();
  std::string step3;
  if (!sent) {
    actions.showError();
    step3 = "3. File Not Transferred. ";
  } else {
    step3 = "3. Transfer is complete. ";
    if (steps.msBeforeDimmingBox > 0) ui.console().clock.DelayMs(steps.msBeforeDimmingBox);
    ui.Dim(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  }
  ShowStep(ui, kStep3Row, step3 + steps.step3Tail, steps.step3Line2);
  ControllerAnswer(ui, steps, actions, true);
  ui.Dim(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  DimStep(ui, kStep3Row);

  // The stick's answer may still be coming in; the throttle's keys are simply dropped.
  if (steps.answersAreHbxSupport)
    ui.WaitKeyboardQuiet();
  else
    ui.FlushKeyboard();
  channel.PulseLeds();
  return sent;
}

}  // namespace app
