/*
 * Checks WaitThrottleAnswer on a test console with queued keys, looking at the memory size it
 * fixes, the cells it dims and the time it takes.
 */
#include "app/download_steps.h"

#include <gtest/gtest.h>

#include "config/tool_config.h"
#include "console/test_console.h"

namespace app {
namespace {

struct ThrottleSide {
  console::TestConsole t;
  config::ToolConfig cfg;
  formats::ThrottleSize size;
  // Built from t.console and cfg, so it has to be declared after them.
  ToolUi ui{t.console, cfg};
};

TEST(ThrottleAnswer, TheFirstAnswerFixesTheMemorySizeAndLaterOnesDoNot) {
  ThrottleSide s;
  // Both answers are queued before the first wait, since nothing types while it runs.
  s.t.keys.Type(console::kEnter);
  s.t.keys.Type(console::kBackspace);
  EXPECT_EQ(WaitThrottleAnswer(s.ui, &s.size, false), console::kEnter);
  EXPECT_EQ(s.size.ThrottleImageLast, formats::kThrottleImageLast128);
  EXPECT_EQ(WaitThrottleAnswer(s.ui, &s.size, true), console::kBackspace);
  EXPECT_EQ(s.size.ThrottleImageLast, formats::kThrottleImageLast128);
  EXPECT_FALSE(s.size.ThrottleSizeOpen);
  // Only the second wait dims the transfer box, and only the box.
  EXPECT_EQ(s.t.screen.At(8, 14).attr, console::Screen::MakeAttr(s.cfg.DimInk, s.cfg.PromptPaper));
  EXPECT_EQ(s.t.screen.At(74, 14).attr, 0x07);

  ThrottleSide large;
  large.t.keys.Type(console::kBackspace);
  WaitThrottleAnswer(large.ui, &large.size, false);
  EXPECT_EQ(large.size.ThrottleImageLast, formats::kThrottleImageLast256);
  EXPECT_EQ(large.t.screen.At(8, 14).attr, 0x07);
  EXPECT_EQ(large.t.clock.NowUs(), (20 + 1000) * 1000);  // the beep, then the second's wait

  ThrottleSide none;
  none.t.keys.Type(console::kBackspace);
  WaitThrottleAnswer(none.ui, nullptr, false);
  // With a null size the key is still waited for, but this struct was not passed in and keeps its
  // initial open state.
  EXPECT_TRUE(none.size.ThrottleSizeOpen);
}

}  // namespace
}  // namespace app
