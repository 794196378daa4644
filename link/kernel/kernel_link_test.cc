#include "link/kernel/kernel_link.h"

#include <fcntl.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "console/interrupt.h"
#include "console/test_console.h"
#include "link/kernel/console_device.h"
#include "link/kernel/evdev_device.h"
#include "testing/link_test_support.h"
#include "link/sim/sim_controller.h"
#include "link/transfer.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;

// A kernel device that hands every state to the kernel's merging as the AT driver would, with
// the simulated controller behind it. Its writes can be slow (the kernel has a state only when
// its write returns) and the driver's work can stall once, as on a loaded machine.
class FakeDevice : public KernelLedDevice {
 public:
  FakeDevice(console::VirtualClock& clock, std::uint8_t leds) : clock(clock), leds_(leds) {}
  std::string Name() const override { return "fake"; }
  Saved Save() override { return {leds_, 0x05}; }
  void ShowLeds(std::uint8_t state, LedPath path) override {
    if (failAfter >= 0 && writes >= failAfter) throw LinkError("fake device gone");
    if (writes % 2 == 0) clock.Advance(slowWriteUs);
    if (stallAt >= 0) merging.SetTiming({250, writes == stallAt ? 150'000 : 0, wholeFrames});
    ++writes;
    leds_ = state;
    if (grabbed) ++writesWhileGrabbed;
    seen.push_back({clock.NowUs(), state, path});
    merging.ShowLeds(state, path);
  }
  // The user's LEDs go through the driver as any state does.
  void Restore(const Saved& saved) override {
    restoredAtUs.push_back(clock.NowUs());
    acksAtRestore.push_back(eyes.acks);
    leds_ = saved.leds;
    merging.ShowLeds(saved.leds, LedPath::Kbc);
  }
  void Grab(bool on) override { grabbed = on; }
  bool WholeFrames() const override { return wholeFrames; }

  console::VirtualClock& clock;
  bool wholeFrames = true;
  int failAfter = -1;
  std::int64_t slowWriteUs = 0;  // what every other write takes
  int stallAt = -1;              // the write whose driver work runs 150 ms late
  int writes = 0;
  int writesWhileGrabbed = 0;
  bool grabbed = false;
  std::vector<test_support::SeenLed> seen;
  std::vector<std::int64_t> restoredAtUs;
  std::vector<std::uint64_t> acksAtRestore;
  SimController controller{Controller::Throttle, 128};
  // The keyboard: the controller sees each state, and the keyboard acknowledges it twice.
  struct Eyes : LedSink {
    explicit Eyes(SimController& c) : c_(c) {}
    void ShowLeds(std::uint8_t s, LedPath) override {
      c_.SeeLeds(s);
      acks += 2;
    }
    SimController& c_;
    std::uint64_t acks = 0;
  } eyes{controller};
  AtkbdMergeModel merging{clock, eyes, {250, 0, true}};

 private:
  std::uint8_t leds_;
};

struct AcksOf : InterruptCounter {
  explicit AcksOf(FakeDevice& d) : device(d) {}
  std::optional<std::uint64_t> Count() override {
    device.merging.RunDue();  // the kernel runs the work when its time has come
    return device.eyes.acks;
  }
  FakeDevice& device;
};

struct Rig {
  explicit Rig(std::uint8_t leds = 0, bool acks = false) {
    auto d = std::make_unique<FakeDevice>(tc.clock, leds);
    device = d.get();
    std::unique_ptr<InterruptCounter> counter;
    if (acks) counter = std::make_unique<AcksOf>(*device);
    link = std::make_unique<KernelLink>(std::move(d), tc.clock, tc.keys, std::move(counter));
    channel = link->NewChannel(Controller::Throttle);
  }
  console::TestConsole tc;
  FakeDevice* device;
  std::unique_ptr<KernelLink> link;
  std::unique_ptr<LedChannel> channel;
};

std::int64_t SmallestGapUs(const std::vector<test_support::SeenLed>& seen) {
  std::int64_t gap = INT64_MAX;
  for (std::size_t i = 1; i < seen.size(); ++i)
    gap = std::min(gap, seen[i].atUs - seen[i - 1].atUs);
  return gap;
}

TEST(KernelLink, SpacesWritesSoTheKernelMergesNoneAndRestoresAfterwards) {
  struct Case {
    std::int16_t ledDelay;
    bool bios;
    bool wholeFrames;  // false: the kernel may see a state in two pieces
    std::int64_t gapUs;
  };
  for (const Case c :
       {Case{0, false, true, 65'000}, Case{5, true, true, 65'000}, Case{100, false, true, 100'000},
        Case{0, false, false, 117'000}, Case{200, false, false, 200'000}}) {
    Rig r;
    r.device->wholeFrames = c.wholeFrames;
    // Split states meet a driver work that runs mid-state and then 60 ms late: only the wider
    // spacing keeps every state.
    r.device->merging.SetTiming({250, c.wholeFrames ? 0 : 60'000, c.wholeFrames});
    r.channel->LedDelay = c.ledDelay;
    r.channel->UseBiosLeds = c.bios;
    TransferThrottleImage(*r.channel, ledlink::NoProgress(), test_support::ThrottleImageOf(124),
                          124);
    EXPECT_GE(SmallestGapUs(r.device->seen), c.gapUs) << c.ledDelay;
    EXPECT_EQ(r.device->merging.merged, 0) << c.ledDelay;
    // The simulated controller takes every state it sees, so it can judge whole states only;
    // intermediate ones keep the old Caps Lock and a real controller ignores them.
    if (c.wholeFrames) {
      ASSERT_EQ(r.device->controller.receptions().size(), 1u);
      EXPECT_TRUE(r.device->controller.receptions()[0].ok())
          << r.device->controller.receptions()[0].fault;
    } else {
      EXPECT_GT(r.device->merging.intermediate, 0) << "the driver's work ran mid-state";
    }
    EXPECT_EQ(r.device->writes, r.device->writesWhileGrabbed) << "grabbed while writing";
    EXPECT_FALSE(r.device->grabbed) << "released after the transfer";
    ASSERT_EQ(r.device->restoredAtUs.size(), 1u);
    EXPECT_GE(r.device->restoredAtUs[0] - r.device->seen.back().atUs, c.gapUs);
  }
}

// A driver work that starts 150 ms late (a stalled machine): without the keyboard's
// acknowledgements the spacing alone loses states; with them every write waits.
TEST(KernelLink, WaitsForTheKeyboardsAcknowledgementWhenTheDriverIsLate) {
  for (const bool acks : {false, true}) {
    console::TestConsole tc;
    auto d = std::make_unique<FakeDevice>(tc.clock, 2);
    FakeDevice* device = d.get();
    device->merging.SetTiming({250, 150'000, true});
    std::unique_ptr<InterruptCounter> counter;
    if (acks) counter = std::make_unique<AcksOf>(*device);
    KernelLink link(std::move(d), tc.clock, tc.keys, std::move(counter));
    auto channel = link.NewChannel(Controller::Throttle);
    TransferThrottleImage(*channel, ledlink::NoProgress(), test_support::ThrottleImageOf(124), 124);
    device->merging.RunDue(true);
    const auto& got = device->controller.receptions();
    EXPECT_EQ(got.size() == 1 && got[0].ok(), acks) << acks;
    EXPECT_EQ(device->merging.merged == 0, acks) << acks;
    if (acks) {
      EXPECT_GE(SmallestGapUs(device->seen), 150'000) << "each write waited for the one before";
      ASSERT_EQ(device->acksAtRestore.size(), 1u);
      EXPECT_EQ(device->acksAtRestore[0], 2 * device->seen.size())
          << "the last state reached the keyboard before the restore";
    }
  }
}

// The spacing runs from the end of each write, where the kernel has the state: a write that
// returns late, or one held back by an acknowledgement that came late, must not shorten the
// gap before the next, or the driver merges the two.
TEST(KernelLink, SlowWritesAndALateAcknowledgementShortenNoGap) {
  struct Case {
    const char* what;
    std::int64_t slowWriteUs;
    int stallAt;
    bool acks;
  };
  const Case cases[] = {
      {"every other write takes 20 ms", 20'000, -1, false},
      {"one driver work 150 ms late, then on time again", 0, 41, true},
  };
  for (const Case& c : cases) {
    Rig r(0, c.acks);
    r.device->slowWriteUs = c.slowWriteUs;
    r.device->stallAt = c.stallAt;
    TransferThrottleImage(*r.channel, ledlink::NoProgress(), test_support::ThrottleImageOf(124),
                          124);
    r.device->merging.RunDue(true);
    EXPECT_GE(SmallestGapUs(r.device->seen), kKernelSpacingUs) << c.what;
    EXPECT_EQ(r.device->merging.merged, 0) << c.what;
    const auto& got = r.device->controller.receptions();
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_TRUE(got[0].ok()) << c.what << ": " << got[0].fault;
    ASSERT_EQ(r.device->restoredAtUs.size(), 1u) << c.what;
    EXPECT_GE(r.device->restoredAtUs[0] - r.device->seen.back().atUs, kKernelSpacingUs) << c.what;
  }
}

TEST(KernelLink, LeadInStateWhenTheFirstStateIsAlreadyLit) {
  Rig r(7);  // all three LEDs on, as the first state of the start byte
  TransferStickImage(*r.channel, ledlink::NoProgress(), test_support::StickImageOf(98));
  ASSERT_GE(r.device->seen.size(), 2u);
  EXPECT_EQ(r.device->seen[0].state, 3) << "the other Caps Lock phase first";
  EXPECT_EQ(r.device->seen[1].state, 7);
}

TEST(KernelLink, DeviceFailingMidTransferEndsWithAClearErrorAndRestores) {
  Rig r;
  r.device->failAfter = 40;
  try {
    TransferThrottleImage(*r.channel, ledlink::NoProgress(), test_support::ThrottleImageOf(124),
                          124);
    FAIL() << "the failure must reach the caller";
  } catch (const LinkError& e) {
    EXPECT_STREQ(e.what(), "fake device gone");
  }
  EXPECT_FALSE(r.device->grabbed);
  EXPECT_EQ(r.device->restoredAtUs.size(), 1u);
}

// A clock whose sleep is interrupted once time passes a given moment, as Ctrl-C does.
class InterruptingClock : public console::VirtualClock {
 public:
  void SleepUntilUs(std::int64_t deadlineUs) override {
    if (deadlineUs > interruptAtUs) throw console::Interrupted(2);
    VirtualClock::SleepUntilUs(deadlineUs);
  }
  std::int64_t interruptAtUs = console::kForever;
};

TEST(KernelLink, InterruptedTransferStillRestoresTheLeds) {
  InterruptingClock clock;
  console::ScriptedKeys keys(clock);
  auto d = std::make_unique<FakeDevice>(clock, 2);
  FakeDevice* device = d.get();
  {
    KernelLink link(std::move(d), clock, keys);
    auto channel = link.NewChannel(Controller::Stick);
    clock.interruptAtUs = 2'000'000;
    EXPECT_THROW(
        TransferStickImage(*channel, ledlink::NoProgress(), test_support::StickImageOf(98)),
        console::Interrupted);
    EXPECT_FALSE(device->grabbed);
    ASSERT_EQ(device->restoredAtUs.size(), 1u);
    EXPECT_EQ(device->Save().leds, 2);
  }
}

TEST(EvdevLeds, BitOrderOfTheKernelToTheSetLedsByte) {
  struct Case {
    unsigned evdev;
    std::uint8_t state;
  };
  const Case cases[] = {
      {1u << LED_NUML, 2}, {1u << LED_CAPSL, 4}, {1u << LED_SCROLLL, 1}, {7, 7}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(LedStateFromEvdevBits(c.evdev), c.state) << c.evdev;
}

TEST(EvdevLeds, WritesOnlyChangedBitsCapsLockLastThenSyn) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  platform::UniqueFd reader(fds[0]);
  EvdevLeds leds(platform::UniqueFd(fds[1]), "pipe");
  leds.ShowLeds(7, LedPath::Kbc);
  leds.ShowLeds(3, LedPath::Bios);
  input_event ev[6];
  ASSERT_EQ(read(reader.Get(), ev, sizeof ev), static_cast<ssize_t>(sizeof ev));
  const int expected[6][3] = {{EV_LED, LED_SCROLLL, 1}, {EV_LED, LED_NUML, 1},
                              {EV_LED, LED_CAPSL, 1},   {EV_SYN, SYN_REPORT, 0},
                              {EV_LED, LED_CAPSL, 0},   {EV_SYN, SYN_REPORT, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ev[i].type, expected[i][0]) << i;
    EXPECT_EQ(ev[i].code, expected[i][1]) << i;
    EXPECT_EQ(ev[i].value, expected[i][2]) << i;
  }
  reader.Reset();
  signal(SIGPIPE, SIG_IGN);
  EXPECT_THROW(leds.ShowLeds(0, LedPath::Kbc), LinkError) << "a reader that went away";
}

// A packet socket keeps write() boundaries: each state must reach the kernel in one write, so
// that the input core applies all of its LEDs before the keyboard driver's work can run.
TEST(EvdevLeds, EachStateInOneWriteAndTheSchedulingPutBack) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
  const platform::UniqueFd receiver(sv[0]);
  const int policyBefore = sched_getscheduler(0);
  {
    EvdevLeds leds(platform::UniqueFd(sv[1]), "socket");
    for (std::uint8_t state :
         {std::uint8_t{7}, std::uint8_t{0}, std::uint8_t{6}, std::uint8_t{3}}) {
      leds.ShowLeds(state, LedPath::Kbc);
      EXPECT_EQ(sched_getscheduler(0), policyBefore) << "real-time only for the write";
    }
    const std::size_t changed[] = {3, 3, 2, 2};  // LEDs changed by each state, then EV_SYN
    for (std::size_t n : changed) {
      input_event ev[8];
      const ssize_t got = recv(receiver.Get(), ev, sizeof ev, MSG_DONTWAIT);
      EXPECT_EQ(got, static_cast<ssize_t>((n + 1) * sizeof(input_event)));
    }
  }
}

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text << "\n";
}

TEST(FindLedKeyboards, ThePs2KeyboardFirstThenOtherLedKeyboards) {
  const fs::path root = fs::temp_directory_path() / ("link_sysfs_" + std::to_string(getpid()));
  auto device = [&](const std::string& ev, const std::string& name, const std::string& bus,
                    const std::string& phys, const std::string& leds) {
    const fs::path d = root / "class" / ev / "device";
    WriteFile(d / "name", name);
    WriteFile(d / "phys", phys);
    WriteFile(d / "id" / "bustype", bus);
    WriteFile(d / "capabilities" / "led", leds);
  };
  device("event1", "USB Keyboard", "0003", "usb-0000:00:14.0-1/input0", "1f");
  device("event2", "Power Button", "0019", "PNP0C0C/button/input0", "0");
  device("event4", "AT Translated Set 2 keyboard", "0011", "isa0060/serio0/input0", "7");
  device("event5", "Odd keyboard", "0003", "x", "0 7");
  fs::create_directories(root / "class" / "mouse0");
  const auto found = FindLedKeyboards((root / "class").string(), "/dev/input");
  fs::remove_all(root);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].path, "/dev/input/event4");
  EXPECT_TRUE(found[0].ps2);
  EXPECT_EQ(found[1].path, "/dev/input/event1");
  EXPECT_EQ(found[2].path, "/dev/input/event5");
}

// This machine's /dev/tty0 is a virtual console with no keyboard behind it: the ioctls work
// and read back, so the console backend is proved for real. Two test runs at once (a build
// tree and a fresh clone, say) would change each other's LEDs under them: the test takes a
// lock that every run of it shares, and waits its turn.
TEST(ConsoleLeds, SetsReadsBackAndRestoresOnTheRealConsole) {
  const platform::UniqueFd lock(
      open("/tmp/k7rload-tests-tty0.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (lock) flock(lock.Get(), LOCK_EX);  // released when the lock file closes
  // The console sets its LEDs from deferred work: what a run before this one restored may
  // still be on its way.
  usleep(100 * 1000);
  platform::UniqueFd fd(open("/dev/tty0", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!fd) GTEST_SKIP() << "/dev/tty0 cannot be opened here";
  ConsoleLeds console(std::move(fd), "/dev/tty0");
  KernelLedDevice::Saved saved;
  try {
    saved = console.Save();
  } catch (const LinkError& e) {
    GTEST_SKIP() << e.what();
  }
  // The console is the machine's: whatever else sets its lock flags at the same moment (a
  // probe of another test binary writes back what it read) can change one read. A console
  // that does not do what it is told fails every round; one other writer fails one at most.
  std::string failed;
  for (int round = 0; round < 3; ++round) {
    failed.clear();
    for (std::uint8_t state : {std::uint8_t{5}, std::uint8_t{2}}) {
      console.ShowLeds(state, LedPath::Bios);
      if ((console.ReadFlags() & 7) != state)
        failed += "lock flags " + std::to_string(state) + "; ";
      console.ShowLeds(state ^ 7, LedPath::Kbc);
      if (console.ReadLeds() != (state ^ 7))
        failed += "LEDs set directly " + std::to_string(state ^ 7) + "; ";
    }
    console.Restore(saved);
    if (console.ReadFlags() != saved.flags) failed += "flags back; ";
    if (console.ReadLeds() != (saved.flags & 7)) failed += "the LEDs follow the lock flags again; ";
    if (failed.empty()) break;
    usleep(100 * 1000);
  }
  EXPECT_EQ(failed, "") << "in each of three rounds";
}

}  // namespace
}  // namespace ledlink
