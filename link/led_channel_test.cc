#include "link/led_channel.h"

#include <gtest/gtest.h>

#include "console/test_console.h"
#include "link/keyboard_model.h"
#include "link/link_error.h"
#include "testing/link_test_support.h"

namespace ledlink {
namespace {

using test_support::RecordingSink;

struct Rig {
  console::VirtualClock clock;
  RecordingSink sink{clock};
  KeyboardModel keyboard{sink};
  LedChannel channel{clock, keyboard, keyboard};
};

TEST(FrameByte, MostSignificantPairFirstWithCapsLockAsPhase) {
  struct Case {
    std::uint8_t byte;
    std::array<std::uint8_t, 4> states;
  };
  const Case cases[] = {
      {0xC1, {7, 0, 4, 1}},
      {0x00, {4, 0, 4, 0}},
      {0xFF, {7, 3, 7, 3}},
      {0x1B, {4, 1, 6, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameByte(c.byte), c.states) << int(c.byte);
}

TEST(LedChannelController, SendsEachStateAsSetLedsCommandAndReadsBothAcknowledgements) {
  Rig r;
  r.keyboard.inputBusyPolls = 3;  // a slow controller: the channel must wait, not overrun it
  r.channel.SendLinkByte(0xC1);
  EXPECT_EQ(r.sink.States(), (std::vector<std::uint8_t>{7, 0, 4, 1}));
  EXPECT_EQ(r.keyboard.acksReadByChannel, 8);
  EXPECT_EQ(r.keyboard.bytesTakenByHandler, 0);
  EXPECT_TRUE(r.keyboard.interruptsEnabled);
  EXPECT_EQ(r.keyboard.flags(), 0) << "the keyboard-controller path leaves the BIOS flags alone";
}

TEST(LedChannelController, DrainsAWaitingScanCodeAndKeepsOnlyTheLowThreeBits) {
  Rig r;
  r.keyboard.PressKey(0x1C);
  r.keyboard.PressKey(0x32);
  r.channel.WriteLeds(0xFD);
  EXPECT_EQ(r.keyboard.scanCodesDrained, 2);
  EXPECT_EQ(r.keyboard.acksReadByChannel, 2);
  EXPECT_EQ(r.keyboard.leds(), 5);
}

TEST(LedChannelController, SilentOrStuckControllerEndsAfterOneSecond) {
  struct Case {
    const char* name;
    void (*fault)(KeyboardModel&);
  };
  const Case cases[] = {
      {"never acknowledges", [](KeyboardModel& k) { k.acknowledges = false; }},
      {"input never taken", [](KeyboardModel& k) { k.inputBusyPolls = 1 << 30; }},
      {"output never empties", [](KeyboardModel& k) { k.outputStuck = true; }},
  };
  for (const auto& c : cases) {
    Rig r;
    c.fault(r.keyboard);
    EXPECT_THROW(r.channel.WriteLeds(4), LinkError) << c.name;
    EXPECT_GE(r.clock.NowUs(), LedChannel::kControllerTimeoutUs) << c.name;
    EXPECT_LT(r.clock.NowUs(), LedChannel::kControllerTimeoutUs + 20'000) << c.name;
    EXPECT_TRUE(r.keyboard.interruptsEnabled) << c.name;
  }
}

TEST(LedChannelBios, ReplacesTheWholeFlagByteAndPollsOnce) {
  Rig r;
  r.channel.UseBiosLeds = true;
  r.keyboard.SetFlags(0x03 | 0x04 | 0x80);  // both Shifts, Ctrl, Insert held
  r.channel.WriteLeds(0x0C);
  EXPECT_EQ(r.keyboard.flags(), 0x40);
  ASSERT_EQ(r.sink.seen.size(), 1u);
  EXPECT_EQ(r.sink.seen[0].state, 4);
  EXPECT_EQ(r.sink.seen[0].path, LedPath::Bios);
  EXPECT_EQ(r.keyboard.acksReadByChannel, 0) << "the BIOS path does not touch the controller ports";
}

TEST(LedChannelBios, PulseLightsAllLocksForTenMillisecondsAndLeavesZero) {
  Rig r;
  r.channel.UseBiosLeds = true;
  r.keyboard.SetFlags(0x20);  // Num Lock was on
  r.channel.PulseLeds();
  EXPECT_EQ(r.keyboard.flags(), 0);
  ASSERT_EQ(r.sink.seen.size(), 2u);
  EXPECT_EQ(r.sink.seen[0].state, 7);
  EXPECT_EQ(r.sink.seen[1].state, 0);
  EXPECT_EQ(r.sink.seen[1].atUs - r.sink.seen[0].atUs, 10'000);
}

TEST(LedChannelController, PulseDoesNothing) {
  Rig r;
  r.keyboard.SetFlags(0x20);
  r.channel.PulseLeds();
  EXPECT_TRUE(r.sink.seen.empty());
  EXPECT_EQ(r.keyboard.flags(), 0x20);
  EXPECT_EQ(r.clock.NowUs(), 0);
}

TEST(LedChannel, LedDelayComesBeforeEveryWriteAndNotAfterTheLast) {
  struct Case {
    std::int16_t delay;
    bool bios;
    std::vector<std::int64_t> atUs;
  };
  const Case cases[] = {
      {0, false, {0, 0, 0, 0}},
      {5, false, {5000, 10000, 15000, 20000}},
      {5, true, {5000, 10000, 15000, 20000}},
  };
  for (const auto& c : cases) {
    Rig r;
    r.channel.LedDelay = c.delay;
    r.channel.UseBiosLeds = c.bios;
    r.channel.SendLinkByte(0x5A);
    std::vector<std::int64_t> at;
    for (const auto& e : r.sink.seen) at.push_back(e.atUs);
    EXPECT_EQ(at, c.atUs) << c.delay << (c.bios ? " bios" : " kbc");
    EXPECT_EQ(r.clock.NowUs(), c.atUs.back());
  }
}

// Wakes every sleep a little late, as a real scheduler does.
class LateClock : public console::Clock {
 public:
  std::int64_t NowUs() override { return now_; }
  void SleepUntilUs(std::int64_t deadlineUs) override {
    if (deadlineUs > now_) now_ = deadlineUs + 150;
  }

 private:
  std::int64_t now_ = 0;
};

TEST(LedChannel, LateWakeUpsDoNotAddUp) {
  LateClock clock;
  RecordingSink sink{clock};
  KeyboardModel keyboard{sink};
  LedChannel channel{clock, keyboard, keyboard};
  for (int i = 0; i < 1000; ++i) channel.Delay(10);
  // Each wait runs from the previous deadline: one wake-up's lateness, not a thousand.
  EXPECT_EQ(clock.NowUs(), 10'000'000 + 150);
}

// Wakes one sleep of all very late, as a loaded machine does now and then.
class OnceLateClock : public console::Clock {
 public:
  explicit OnceLateClock(int lateSleep, std::int64_t lateUs = 45'000)
      : lateSleep_(lateSleep), lateUs_(lateUs) {}
  std::int64_t NowUs() override { return now_; }
  void SleepUntilUs(std::int64_t deadlineUs) override {
    if (deadlineUs <= now_) return;
    now_ = deadlineUs + (sleeps_++ == lateSleep_ ? lateUs_ : 0);
  }
  void Advance(std::int64_t us) { now_ += us; }

 private:
  int lateSleep_;
  std::int64_t lateUs_;
  int sleeps_ = 0;
  std::int64_t now_ = 0;
};

// A keyboard that acknowledges the LED byte of every other state 3 ms late (the BIOS's check
// takes as long): such a state reaches the keyboard only at the end of its write.
class SlowEveryOtherWrite : public KeyboardControllerPort, public BiosKeyboardPort {
 public:
  SlowEveryOtherWrite(OnceLateClock& clock, KeyboardModel& keyboard)
      : clock_(clock), keyboard_(keyboard) {}
  std::uint8_t ReadStatus() override { return keyboard_.ReadStatus(); }
  std::uint8_t ReadData() override { return keyboard_.ReadData(); }
  void WriteData(std::uint8_t byte) override {
    if (ledByteNext_) Late();
    ledByteNext_ = !ledByteNext_ && byte == kSetLedsCommand;
    keyboard_.WriteData(byte);
  }
  void DisableInterrupts() override { keyboard_.DisableInterrupts(); }
  void EnableInterrupts() override { keyboard_.EnableInterrupts(); }
  void WriteFlags(std::uint8_t flags) override { keyboard_.WriteFlags(flags); }
  void Poll() override {
    Late();
    keyboard_.Poll();
  }

 private:
  void Late() {
    if (++writes_ % 2 == 1) clock_.Advance(3'000);
  }
  OnceLateClock& clock_;
  KeyboardModel& keyboard_;
  bool ledByteNext_ = false;
  int writes_ = 0;
};

// The gap is measured where the keyboard sees the states: from the end of one write to the
// end of the next, however late a wake-up or an acknowledgement came.
TEST(LedChannel, LedDelayIsTheLeastGapBetweenTwoStatesEvenAfterALateWakeUp) {
  for (bool bios : {false, true}) {
    for (bool slow : {false, true}) {
      for (int late = 0; late < 8; ++late) {
        SCOPED_TRACE(std::string(bios ? "bios" : "kbc") + (slow ? ", slow writes" : "") +
                     ", late sleep " + std::to_string(late));
        OnceLateClock clock(late, slow ? 700 : 45'000);
        RecordingSink sink{clock};
        KeyboardModel keyboard{sink};
        SlowEveryOtherWrite slowKeyboard{clock, keyboard};
        KeyboardControllerPort& kbc = slow ? static_cast<KeyboardControllerPort&>(slowKeyboard)
                                           : static_cast<KeyboardControllerPort&>(keyboard);
        BiosKeyboardPort& biosPort = slow ? static_cast<BiosKeyboardPort&>(slowKeyboard)
                                          : static_cast<BiosKeyboardPort&>(keyboard);
        LedChannel channel{clock, kbc, biosPort};
        channel.LedDelay = 5;
        channel.UseBiosLeds = bios;
        for (std::uint8_t b : {0x5A, 0xC3}) channel.SendLinkByte(b);
        channel.Delay(10);  // the transfer's own wait between bytes
        channel.SendLinkByte(0x00);
        channel.PulseLeds();
        ASSERT_GE(sink.seen.size(), 12u);
        for (std::size_t i = 1; i < sink.seen.size(); ++i)
          EXPECT_GE(sink.seen[i].atUs - sink.seen[i - 1].atUs, 5'000) << "state " << i;
        // What the link writes next (the user's LEDs) waits as long.
        channel.HoldLastState();
        EXPECT_GE(clock.NowUs() - sink.seen.back().atUs, 5'000);
      }
    }
  }
}

// A wake-up up to 100 ms late is taken back from the next pause, so the transfer keeps its
// time line; a later one is a stall, and the pause after it (the controller's 50 ms before
// the start byte, its 10 ms to store two bytes) runs in full from now.
TEST(LedChannel, OnlyAWakeUpUpToATenthOfASecondLateIsTakenBack) {
  struct Case {
    std::int64_t lateUs;
    std::int64_t pauseUs;  // what the 50 ms pause after it lasts
  };
  for (const Case c :
       {Case{45'000, 5'000}, Case{100'000, 0}, Case{100'001, 50'000}, Case{150'000, 50'000}}) {
    OnceLateClock clock(0, c.lateUs);
    RecordingSink sink{clock};
    KeyboardModel keyboard{sink};
    LedChannel channel{clock, keyboard, keyboard};
    channel.Delay(10);
    const std::int64_t woke = clock.NowUs();
    EXPECT_EQ(woke, 10'000 + c.lateUs);
    channel.Delay(50);
    EXPECT_EQ(clock.NowUs() - woke, c.pauseUs) << c.lateUs << " us late";
  }
}

TEST(LedChannel, WaitAfterALongPauseRunsFromNow) {
  console::VirtualClock clock;
  RecordingSink sink{clock};
  KeyboardModel keyboard{sink};
  LedChannel channel{clock, keyboard, keyboard};
  channel.Delay(10);
  clock.Advance(500'000);  // a slow write or a key wait in between
  channel.Delay(10);
  EXPECT_EQ(clock.NowUs(), 10'000 + 500'000 + 10'000);
}

TEST(LedChannel, WorkBetweenWaitsNeverShortensThePauseAfterIt) {
  // LED writes that wait for the keyboard's acknowledgements take a few milliseconds; the
  // controller still needs its whole pause after them.
  console::VirtualClock clock;
  RecordingSink sink{clock};
  KeyboardModel keyboard{sink};
  LedChannel channel{clock, keyboard, keyboard};
  channel.Delay(10);
  clock.Advance(8'000);  // two bytes written at the wire's pace
  channel.Delay(10);
  EXPECT_EQ(clock.NowUs(), 10'000 + 8'000 + 10'000);
}

}  // namespace
}  // namespace ledlink
