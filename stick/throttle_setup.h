#pragma once
// The throttle setup side of k7rload: its own settings (read with the plain reader), helpers,
// LED channel and throttle image buffer, and the screens that download the built-in setup
// program into the ZRK.
#include <memory>
#include <string>

#include "config/tool_config.h"
#include "app/tool_ui.h"
#include "link/led_channel.h"
#include "link/link.h"
#include "formats/setup_image.h"
#include "formats/throttle_layout.h"

namespace stick {

class ThrottleSetupSide {
 public:
  ThrottleSetupSide(console::Console& console, ledlink::Link& link);

  // The side's start-up state, then its reading of CV.CFG.
  void ReadConfig(const std::string& dir);

  // The question box; true for Y or y.
  bool AskThrottleSetup();
  // The throttle download screens over a window of their own (left open for the exit to
  // close). `useBiosLeds`: the stick tool's command line has a second parameter.
  void RunThrottleSetup(bool throttleDigital, bool useBiosLeds);
  void ShowSetupResult(bool throttleDigital);

  const config::ToolConfig& cfg() const { return cfg_; }
  const formats::ThrottleSize& size() const { return size_; }
  const formats::ThrottleImageBuffer& ThrottleImage() const { return image_; }

 private:
  config::ToolConfig cfg_;
  formats::ThrottleSize size_;
  app::ToolUi helpers_;
  std::unique_ptr<ledlink::LedChannel> channel_;
  formats::ThrottleImageBuffer image_{};
};

}  // namespace stick
