#pragma once
// The console helpers of one tool side, in that side's colours and with its Beep setting. The
// stick tool has two sides, so two instances. The settings are read at each call: a side reads
// CV.CFG after its helpers are made.
#include <cstdint>

#include "config/tool_config.h"
#include "console/helpers.h"

namespace app {

class ToolUi : public console::ConsoleHelpers {
 public:
  ToolUi(console::Console& console, const config::ToolConfig& cfg)
      : ConsoleHelpers(console), cfg_(cfg) {}

  const config::ToolConfig& cfg() const { return cfg_; }

  static std::uint8_t Attr(config::Colour c) { return console::Screen::MakeAttr(c.ink, c.paper); }

  // In the side's dimmed colours.
  void Dim(int x1, int y1, int x2, int y2) {
    const config::Colour d = cfg_.Dimmed();
    ConsoleHelpers::Dim(x1, y1, x2, y2, d.ink, d.paper);
  }
  // Sounds only when the side's Beep setting is on.
  void ShortBeep() { ConsoleHelpers::ShortBeep(cfg_.Beep != 0); }
  int WaitEnterOrBackspace() { return ConsoleHelpers::WaitEnterOrBackspace(cfg_.Beep != 0); }

 private:
  const config::ToolConfig& cfg_;
};

}  // namespace app
