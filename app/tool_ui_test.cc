#include "app/tool_ui.h"

#include <gtest/gtest.h>

#include "console/test_console.h"

namespace app {
namespace {

// A side reads CV.CFG after its helpers are made: what it read is what the helpers use.
TEST(ToolUi, UsesTheSettingsAsTheyAreAtEachCall) {
  console::TestConsole t;
  config::ToolConfig cfg;
  ToolUi ui{t.console, cfg};
  ui.ShortBeep();
  t.keys.Type(console::kEnter);
  ui.WaitEnterOrBackspace();
  EXPECT_EQ(t.tone.Tones(), (std::vector<int>{1000, 1000}));

  cfg.Beep = 0;
  cfg.DimInk = 8;
  cfg.PromptPaper = 3;
  ui.ShortBeep();
  t.keys.Type(console::kBackspace);
  EXPECT_EQ(ui.WaitEnterOrBackspace(), console::kBackspace);
  EXPECT_EQ(t.tone.Tones().size(), 2u);
  ui.Dim(2, 3, 4, 3);
  EXPECT_EQ(t.screen.At(2, 3).attr, console::Screen::MakeAttr(8, 3));
  EXPECT_EQ(t.screen.At(4, 3).attr, console::Screen::MakeAttr(8, 3));
  EXPECT_EQ(t.screen.At(5, 3).attr, 0x07);
}

}  // namespace
}  // namespace app
