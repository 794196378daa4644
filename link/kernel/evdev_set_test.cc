/*
 * Checks that a set of two keyboards works as one device. The first test sends a throttle image
 * through a KernelLink and expects both simulated controllers to receive it; the second calls the
 * set directly and lets one restore fail. The keyboards start with different LEDs, so giving both
 * the same state back would be noticed.
 */
#include "link/kernel/evdev_set.h"

#include <gtest/gtest.h>

#include "console/test_console.h"
#include "link/kernel/kernel_link.h"
#include "link/link_error.h"
#include "link/sim/sim_controller.h"
#include "link/transfer.h"
#include "testing/link_test_support.h"

namespace ledlink {
namespace {

// One keyboard with a controller behind it; it remembers its LEDs and can fail on restore.
class Keyboard : public KernelLedDevice {
 public:
  Keyboard(std::string name, std::uint8_t leds) : name_(std::move(name)), leds(leds) {}
  std::string Name() const override { return "evdev " + name_; }
  Saved Save() override { return {leds, 0}; }
  void ShowLeds(std::uint8_t state, LedPath) override {
    // Kept apart from the controller's view: Restore changes only this field, so the user's LEDs
    // never reach the simulated controller as data.
    leds = state;
    controller.SeeLeds(state);
  }
  void Restore(const Saved& saved) override {
    // Throws before the assignment, so a failed restore leaves the last shown state in place.
    if (failRestore) throw LinkError("gone");
    leds = saved.leds;
  }
  void Grab(bool on) override { grabbed = on; }

  std::string name_;
  std::uint8_t leds;
  bool grabbed = false;
  bool failRestore = false;
  SimController controller{Controller::Throttle, 128};
};

TEST(EvdevSet, EveryKeyboardCarriesTheImageAndGetsItsOwnLedsBack) {
  console::TestConsole tc;
  auto ps2 = std::make_unique<Keyboard>("/dev/input/event0", kNumLock);
  auto usb = std::make_unique<Keyboard>("/dev/input/event3", kCapsLock | kScrollLock);
  // Plain pointers taken before ownership moves into the set; they stay valid only as long as the
  // set lives.
  Keyboard* a = ps2.get();
  Keyboard* b = usb.get();
  std::vector<std::unique_ptr<KernelLedDevice>> both;
  both.push_back(std::move(ps2));
  both.push_back(std::move(usb));
  const auto image = test_support::ThrottleImageOf(124);
  {
    // The link owns the set and so both keyboards, which is why every check on a and b stands
    // inside this block. It also means the LEDs must be back when the transfer ends, not just when
    // the link is destroyed.
    KernelLink link(std::make_unique<EvdevSet>(std::move(both)), tc.clock, tc.keys);
    EXPECT_EQ(link.Describe(), "evdev /dev/input/event0 + /dev/input/event3");
    auto channel = link.NewChannel(Controller::Throttle);
    for (Keyboard* k : {a, b}) k->controller.TransferBegins();
    TransferThrottleImage(*channel, NoProgress(), image, 124);
    for (Keyboard* k : {a, b}) {
      SCOPED_TRACE(k->Name());
      k->controller.TransferEnds();
      EXPECT_FALSE(k->grabbed);
      // Exactly one reception, so a transfer seen as two pieces would fail too.
      ASSERT_EQ(k->controller.receptions().size(), 1u);
      EXPECT_TRUE(k->controller.receptions()[0].ok());
    }
    EXPECT_EQ(a->leds, kNumLock);
    EXPECT_EQ(b->leds, kCapsLock | kScrollLock);
  }
}

// A keyboard gone at the end keeps none of the others from getting its LEDs back.
TEST(EvdevSet, AFailedRestoreStillRestoresTheOthers) {
  auto ps2 = std::make_unique<Keyboard>("a", kNumLock);
  auto usb = std::make_unique<Keyboard>("b", kScrollLock);
  Keyboard* a = ps2.get();
  Keyboard* b = usb.get();
  std::vector<std::unique_ptr<KernelLedDevice>> both;
  both.push_back(std::move(ps2));
  both.push_back(std::move(usb));
  EvdevSet set(std::move(both));
  const auto saved = set.Save();
  // The set returns only the first keyboard's LEDs; b's kScrollLock can come back only from the
  // set's own copy.
  EXPECT_EQ(saved.leds, kNumLock);
  set.ShowLeds(7, LedPath::Kbc);
  // The first keyboard is the one to fail, since the loop reaches b only if it goes on after the
  // exception. The error must still come out, with a left at 7.
  a->failRestore = true;
  EXPECT_THROW(set.Restore(saved), LinkError);
  EXPECT_EQ(a->leds, 7);
  EXPECT_EQ(b->leds, kScrollLock);
}

}  // namespace
}  // namespace ledlink
