#include "link/kernel/kernel_spacing.h"

#include <gtest/gtest.h>

#include "console/test_console.h"
#include "link/led_channel.h"
#include "testing/link_test_support.h"

namespace ledlink {
namespace {

// A controller in the cable: it takes the two data bits each time Caps Lock changes, so a
// state that keeps the old Caps Lock value is harmless.
struct Latches : LedSink {
  void ShowLeds(std::uint8_t s, LedPath) override {
    if ((s ^ shown) & kCapsLock) taken.push_back(s);
    shown = s;
  }
  std::uint8_t shown = 0;
  std::vector<std::uint8_t> taken;
};

struct Outcome {
  int merged, intermediate;
  bool received;
};

// A 125-byte throttle image behind its start byte, written `spacingUs` apart into the
// driver's rule, seen by the throttle.
Outcome Send(AtkbdTiming timing, std::int64_t spacingUs) {
  console::VirtualClock clock;
  Latches controller;
  AtkbdMergeModel kernel(clock, controller, timing);
  SpacedLedSink spaced(clock, kernel, spacingUs);
  const auto image = test_support::ThrottleImageOf(124);
  std::vector<std::uint8_t> sent;
  auto send = [&](std::uint8_t b) {
    for (std::uint8_t s : FrameByte(b)) {
      spaced.ShowLeds(s, LedPath::Kbc);
      sent.push_back(s);
    }
  };
  send(0xC1);
  for (int i = 0; i <= 124; ++i) send(image[static_cast<std::size_t>(i)]);
  clock.Advance(1'000'000);
  kernel.RunDue();
  return {kernel.merged, kernel.intermediate, controller.taken == sent};
}

// What the VM bench showed on Debian's kernel (HZ 250): frames split by the work lost a state
// at 65 ms; whole frames lose none however late the work starts, as long as it starts before
// the next frame; split frames at the wider spacing survive a deferred run as late.
TEST(AtkbdMergeModel, WhichFramesReachTheKeyboard) {
  struct Case {
    const char* what;
    bool whole;
    std::int64_t spacingUs;
    int hz;
    std::int64_t latencyUs;
    bool lost, intermediate;
  };
  const Case cases[] = {
      {"split frames, 65 ms, work on time: extra states only", false, 65'000, 250, 0, false, true},
      {"split frames, 65 ms, deferred run 14 ms late: a lost state", false, 65'000, 250, 14'000,
       true, true},
      {"whole frames, 65 ms, HZ 100, work 64 ms late", true, 65'000, 100, 64'000, false, false},
      {"whole frames, 65 ms, HZ 250, work 64 ms late", true, 65'000, 250, 64'000, false, false},
      {"whole frames, 65 ms, HZ 300, work 64 ms late", true, 65'000, 300, 64'000, false, false},
      {"whole frames, 65 ms, HZ 1000, work 64 ms late", true, 65'000, 1000, 64'000, false, false},
      {"whole frames, work later than the spacing", true, 65'000, 250, 66'000, true, false},
      {"whole frames closer than the deferral at HZ 100 (5 jiffies)", true, 55'000, 100, 12'000,
       true, false},
      {"split frames, 117 ms, HZ 250, deferred run 64 ms late", false, 117'000, 250, 64'000, false,
       true},
      {"split frames, 117 ms, HZ 100, deferred run 66 ms late", false, 117'000, 100, 66'000, false,
       true},
      {"split frames, 117 ms, HZ 250, deferred run 66 ms late", false, 117'000, 250, 66'000, true,
       true},
  };
  for (const Case& c : cases) {
    const Outcome o = Send({c.hz, c.latencyUs, c.whole}, c.spacingUs);
    EXPECT_EQ(o.merged > 0, c.lost) << c.what << ": " << o.merged << " merged";
    EXPECT_EQ(o.received, !c.lost) << c.what << ": " << o.merged << " merged";
    EXPECT_EQ(o.intermediate > 0, c.intermediate) << c.what << ": " << o.intermediate;
  }
}

}  // namespace
}  // namespace ledlink
