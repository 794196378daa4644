#pragma once
// The three download steps both controllers walk the user through: step 1 (download mode,
// ENTER), step 2 (the controller's download button; the controller answers), then the image
// goes out and step 3 (back to run mode; the controller answers again). One script, driven by
// a table of each controller's texts and timings.
#include <array>
#include <functional>

#include "app/tool_ui.h"
#include "formats/throttle_layout.h"
#include "link/led_channel.h"

namespace app {

struct ControllerSteps {
  std::array<const char*, 2> step1;
  std::array<const char*, 2> step2;
  // Step 3's first line after its "3. Transfer is complete. " or "3. File Not Transferred. ",
  // and its second line.
  const char* step3Tail;
  const char* step3Line2;
  // The stick answers ENTER or BACKSPACE (BACKSPACE: its firmware knows the HBX throttle); the
  // throttle's first answer fixes its memory size.
  bool answersAreHbxSupport;
  // Waits the controller needs: after its step 2 answer, and before the transfer box is dimmed.
  int msAfterStep2;
  int msBeforeDimmingBox;
};

inline constexpr ControllerSteps kStickSteps{
    {"1. To enter Download Mode, place the VELK Base Mode Switch in the RUN",
     "   position, then switch it to the DOWNLOAD position and press ENTER."},
    {"2. To begin Download, press Button S1 on the VELK and then IMMEDIATELY",
     "   release it. It may take several seconds to clear the VELK buffer."},
    "To complete the Download, place the VELK Base",
    "   Mode Switch in the RUN position and press Button S1.",
    true,
    1000,
    200,
};

inline constexpr ControllerSteps kThrottleSteps{
    {"1. To enter Download Mode, place the Red ZRK Mode Switch in the ANALOG",
     "   position, then switch it to the CALIBRATE position and press ENTER."},
    {"2. To begin Download, press Button #1 on the ZRK and then IMMEDIATELY",
     "   release it. It may take several seconds to clear the ZRK buffer."},
    "Pull the throttle all the way back, place the",
    "   Red Mode Switch in the DIGITAL position and press Button #1.",
    false,
    0,
    0,
};

struct DownloadActions {
  // Compiles (or builds) and sends the image; false when an error was reported instead.
  std::function<bool()> send;
  // Shows the reported error (only called when `send` returned false).
  std::function<void()> showError;
  // A stick's answer at step 2 or 3 (ENTER or BACKSPACE).
  std::function<void(int key)> stickAnswered;
  // A throttle side's memory size, which its first answer fixes.
  formats::ThrottleSize* throttleSize = nullptr;
};

// A throttle's answer at step 2 or 3: ENTER from a 128-byte throttle, BACKSPACE from a 256-byte
// one. The first answer while `size` is open fixes it (a null `size` is left alone); `dim` dims
// the transfer box; then the throttle gets a second before the next step.
int WaitThrottleAnswer(ToolUi& ui, formats::ThrottleSize* size, bool dim);

// Returns whether the image went out whole.
bool RunDownloadSteps(ToolUi& ui, ledlink::LedChannel& channel, const ControllerSteps& steps,
                      const DownloadActions& actions);

}  // namespace app
