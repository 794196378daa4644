#include "link/serio/serio_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "console/interrupt.h"
#include "console/test_console.h"
#include "testing/link_test_support.h"
#include "link/sim/sim_controller.h"
#include "link/transfer.h"
#include "platform/unique_fd.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits up to `limit` for `done`; the tests never hang on a fake that failed.
template <typename F>
bool Eventually(F done, std::chrono::milliseconds limit = 5000ms) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A keyboard on a raw PS/2 line, behind a pty in raw mode: it acknowledges every byte,
// remembers the LED states it was given and shows them to a simulated controller, which decodes
// the image from them alone. Its faults: ask for a resend of every n-th byte, or of each byte n
// times over; send a scan code before each answer (the user typing); take a while to answer;
// fall silent after n states.
class PtyKeyboard {
 public:
  explicit PtyKeyboard(Controller which = Controller::Stick, int throttleMemory = 128)
      : controller_(which, throttleMemory) {
    master_.Reset(posix_openpt(O_RDWR | O_NOCTTY));
    EXPECT_TRUE(master_.Valid());
    grantpt(master_.Get());
    unlockpt(master_.Get());
    slavePath_ = ptsname(master_.Get());
    // Held open so the raw mode stays while the link opens and closes its end.
    slave_.Reset(open(slavePath_.c_str(), O_RDWR | O_NOCTTY));
    termios t{};
    tcgetattr(slave_.Get(), &t);
    cfmakeraw(&t);
    tcsetattr(slave_.Get(), TCSANOW, &t);
    thread_ = std::thread([this] { Serve(); });
  }
  ~PtyKeyboard() {
    stop_ = true;
    thread_.join();
  }

  const std::string& slavePath() const { return slavePath_; }

  std::atomic<int> resendEvery{0};
  std::atomic<int> resendTimes{0};
  std::atomic<bool> typing{false};
  std::atomic<int> answerAfterMs{0};
  std::atomic<int> silentAfter{-1};

  // A byte from the keyboard that nothing asked for (an answer to the kernel's last command
  // before the port was taken); true once the link's end can read it.
  bool Say(std::uint8_t b) {
    Reply(b);
    return Eventually([&] {
      pollfd p{slave_.Get(), POLLIN, 0};
      return poll(&p, 1, 0) > 0;
    });
  }

  int bytesReceived() const { return received_; }
  int statesSeen() const { return statesSeen_; }
  // Bytes the link sent before the keyboard had answered the one before.
  int spokeTooSoon() const { return spokeTooSoon_; }
  std::vector<std::uint8_t> states() {
    std::lock_guard<std::mutex> g(m_);
    return states_;
  }
  std::vector<SimReception> receptions() {
    std::lock_guard<std::mutex> g(m_);
    return controller_.receptions();
  }

 private:
  void Reply(std::uint8_t b) { ASSERT_EQ(write(master_.Get(), &b, 1), 1); }

  // A byte that comes while the keyboard is still busy with the one before: the link did not
  // wait for its answer.
  void Busy(int ms) {
    pollfd p{master_.Get(), POLLIN, 0};
    if (poll(&p, 1, ms) > 0) ++spokeTooSoon_;
  }

  void OnByte(std::uint8_t b) {
    ++received_;
    if (silentAfter >= 0 && statesSeen_ >= silentAfter) return;
    ++bytes_;
    if (answerAfterMs > 0) Busy(answerAfterMs);
    if ((resendEvery > 0 && bytes_ % resendEvery == 0) || asked_ < resendTimes) {
      ++asked_;
      Reply(kKeyboardResend);  // and still waits for the same byte
      return;
    }
    asked_ = 0;
    if (typing) {
      // The make code of A first, the answer a little later: a link that took the scan code
      // for the answer would send its next byte into that gap.
      Reply(0x1E);
      Busy(2);
    }
    if (stateNext_) {
      stateNext_ = false;
      {
        std::lock_guard<std::mutex> g(m_);
        states_.push_back(b);
        controller_.SeeLeds(b);
      }
      ++statesSeen_;
      Reply(kKeyboardAck);
      return;
    }
    stateNext_ = b == kSetLedsCommand;
    Reply(kKeyboardAck);
  }

  void Serve() {
    while (!stop_) {
      pollfd p{master_.Get(), POLLIN, 0};
      if (poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
      std::uint8_t buf[64];
      const ssize_t n = read(master_.Get(), buf, sizeof buf);
      for (ssize_t i = 0; i < n; ++i) OnByte(buf[i]);
    }
  }

  platform::UniqueFd master_;
  platform::UniqueFd slave_;
  std::string slavePath_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::vector<std::uint8_t> states_;
  SimController controller_;
  std::atomic<int> statesSeen_{0};
  std::atomic<int> spokeTooSoon_{0};
  std::atomic<int> received_{0};
  int bytes_ = 0;
  int asked_ = 0;  // resends asked for the byte in hand
  bool stateNext_ = false;
};

// A sysfs and /dev tree of plain files with one i8042 keyboard port (serio0) and the mouse's
// (serio1), and a serio core that binds what is written to a port's drvctl, as the kernel's
// does: serio_raw makes misc/serio_rawN and /dev/serio_rawN (here a link to the keyboard's
// pty), N counting every bind since boot as the real module does (serio_raw0, then
// serio_raw1, ...), atkbd a new input device with its event device and LED class files.
// The core binds when the link's clock sleeps (SerioClock), so a bind shows after one look on
// virtual time, or, where another process writes drvctl (the guardians), on a thread of its own.
class FakeSerio {
 public:
  enum class Core { OnTheClock, OwnThread };
  explicit FakeSerio(const std::string& keyboardPty = "", Core core = Core::OnTheClock)
      : root_(fs::temp_directory_path() /
              ("serio_" + std::to_string(getpid()) + "_" + std::to_string(counter_++))),
        pty_(keyboardPty) {
    fs::remove_all(root_);
    roots.sys = (root_ / "sys").string();
    roots.dev = (root_ / "dev").string();
    fs::create_directories(Drivers() / "atkbd");
    fs::create_directories(Drivers() / "serio_raw");
    fs::create_directories(Drivers() / "psmouse");
    fs::create_directories(fs::path(roots.dev) / "input");
    AddPort("serio0", "i8042 KBD port", "atkbd");
    AddPort("serio1", "i8042 AUX port", "psmouse");
    MakeInputDevice(userLeds);
    if (core == Core::OwnThread) thread_ = std::thread([this] { Serve(); });
  }
  ~FakeSerio() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    fs::remove_all(root_);
  }

  // Binds what was written to serio0's drvctl since the last look.
  void ServeOnce() {
    std::lock_guard<std::mutex> g(serve_);
    const fs::path drvctl = Port() / "drvctl";
    const std::string word = ReadAll(drvctl);
    if (word.empty()) return;
    fs::resize_file(drvctl, 0);
    {
      std::lock_guard<std::mutex> b(m_);
      binds_.push_back(word);
    }
    Apply(word);
  }

  SerioRoots roots;
  std::uint8_t userLeds = kNumLock;

  fs::path Devices() const { return fs::path(roots.sys) / "bus/serio/devices"; }
  fs::path Drivers() const { return fs::path(roots.sys) / "bus/serio/drivers"; }
  fs::path Port(const std::string& name = "serio0") const { return Devices() / name; }

  void AddPort(const std::string& name, const std::string& description, const std::string& driver) {
    WriteFile(Port(name) / "description", description + "\n");
    WriteFile(Port(name) / "drvctl", "");
    SetDriver(name, driver);
  }
  void SetDriver(const std::string& port, const std::string& driver) {
    const fs::path link = Port(port) / "driver";
    const fs::path tmp = Port(port) / "driver.new";
    fs::remove(tmp);
    if (driver.empty()) {
      fs::remove(link);
      return;
    }
    fs::create_symlink(Drivers() / driver, tmp);
    fs::rename(tmp, link);
  }
  std::string Driver(const std::string& port = "serio0") const {
    std::error_code ec;
    return fs::read_symlink(Port(port) / "driver", ec).filename().string();
  }

  // The words written to serio0's drvctl, in order.
  std::vector<std::string> binds() {
    std::lock_guard<std::mutex> g(m_);
    return binds_;
  }
  // What was written to the event device of the latest input device.
  std::string EventWrites() const {
    return ReadAll(fs::path(roots.dev) / "input" / ("event" + std::to_string(input_)));
  }

 private:
  void MakeInputDevice(std::uint8_t leds) {
    ++input_;
    const std::string in = "input" + std::to_string(input_);
    const fs::path dir = Port() / "input" / in;
    fs::create_directories(dir / ("event" + std::to_string(input_)));
    const std::pair<const char*, std::uint8_t> ledFiles[] = {
        {"::scrolllock", kScrollLock}, {"::numlock", kNumLock}, {"::capslock", kCapsLock}};
    for (const auto& [suffix, bit] : ledFiles)
      WriteFile(dir / (in + suffix) / "brightness", (leds & bit) ? "1\n" : "0\n");
    WriteFile(fs::path(roots.dev) / "input" / ("event" + std::to_string(input_)), "");
  }

  void Apply(const std::string& word) {
    if (word == "serio_raw") {
      const std::string raw = "serio_raw" + std::to_string(rawBinds_++);
      rawNode_ = fs::path(roots.dev) / raw;
      fs::remove_all(Port() / "input");
      fs::create_directories(Port() / "misc" / raw);
      if (!pty_.empty()) fs::create_symlink(pty_, rawNode_);
      SetDriver("serio0", "serio_raw");
    } else if (word == "atkbd") {
      fs::remove_all(Port() / "misc");
      if (!rawNode_.empty()) fs::remove(rawNode_);
      MakeInputDevice(0);  // the console puts the user's LEDs back, or the tool does
      SetDriver("serio0", "atkbd");
    }
  }

  void Serve() {
    while (!stop_) {
      std::this_thread::sleep_for(200us);
      ServeOnce();
    }
  }

  static inline int counter_ = 0;
  fs::path root_;
  std::string pty_;
  int input_ = 0;
  int rawBinds_ = 0;
  fs::path rawNode_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex serve_;
  std::mutex m_;
  std::vector<std::string> binds_;
};

// The link's virtual time; each sleep first lets the fake serio core bind what was written.
// With `realPauses`, a sleep through signals (the bind's wait) also lets real time pass, for a
// link in another process than the core's thread.
class SerioClock : public console::VirtualClock {
 public:
  explicit SerioClock(FakeSerio* core = nullptr) : core_(core) {}
  void SleepUntilUs(std::int64_t deadlineUs) override {
    if (core_) core_->ServeOnce();
    VirtualClock::SleepUntilUs(deadlineUs);
  }
  void SleepThroughSignalsUntilUs(std::int64_t deadlineUs) override {
    if (realPauses && deadlineUs > NowUs())
      std::this_thread::sleep_for(std::chrono::microseconds(deadlineUs - NowUs()));
    SerioClock::SleepUntilUs(deadlineUs);
  }
  bool realPauses = false;

 private:
  FakeSerio* core_;
};

SerioOptions OptionsFor(const FakeSerio& fake, std::ostream* notices) {
  SerioOptions o;
  o.roots = fake.roots;
  o.root = true;
  o.notices = notices;
  o.lockWaitUs = 100'000;
  // The fake keyboard is a thread of this process: on a loaded machine it may answer later
  // than a real keyboard would. Tests of a silent keyboard set the real bound back.
  o.timing.ackTimeoutUs = 2'000'000;
  return o;
}

// The LED states written to an event device: EV_LED values folded into set-LEDs bytes.
std::vector<std::uint8_t> EventLedStates(const std::string& bytes) {
  std::vector<std::uint8_t> states;
  std::uint8_t s = 0;
  for (std::size_t off = 0; off + sizeof(input_event) <= bytes.size(); off += sizeof(input_event)) {
    input_event ev;
    std::memcpy(&ev, bytes.data() + off, sizeof ev);
    if (ev.type == EV_SYN) {
      states.push_back(s);
      continue;
    }
    const std::uint8_t bit = ev.code == LED_CAPSL  ? kCapsLock
                             : ev.code == LED_NUML ? kNumLock
                                                   : kScrollLock;
    s = static_cast<std::uint8_t>(ev.value ? (s | bit) : (s & ~bit));
  }
  return states;
}

struct Bench {
  explicit Bench(FakeSerio* core) : clock(core) {}
  SerioClock clock;
  console::ScriptedKeys keys{clock};
};

TEST(SerioLink, RefusesWithOneLineBeforeTakingAnything) {
  struct Case {
    const char* what;
    std::function<void(FakeSerio&, SerioOptions&)> arrange;
    const char* says;
  };
  const Case cases[] = {
      {"not root", [](FakeSerio&, SerioOptions& o) { o.root = false; }, "--link=serio needs root"},
      {"no serio bus",
       [](FakeSerio& f, SerioOptions&) { fs::remove_all(fs::path(f.roots.sys) / "bus/serio"); },
       "no serio bus"},
      {"a USB keyboard only",
       [](FakeSerio& f, SerioOptions&) {
         WriteFile(f.Port() / "description", "i8042 AUX2 port\n");
       },
       "needs a keyboard on a PS/2 port (a USB keyboard has none): use --link=evdev or "
       "--link=console"},
      {"serio_raw not loaded",
       [](FakeSerio& f, SerioOptions&) { fs::remove_all(f.Drivers() / "serio_raw"); },
       "serio_raw is not available; load it with `modprobe serio_raw`"},
      {"the mouse's port named", [](FakeSerio&, SerioOptions& o) { o.port = "serio1"; },
       "serio1 is busy: the driver psmouse holds it, not atkbd"},
      {"no such port", [](FakeSerio&, SerioOptions& o) { o.port = "serio7"; },
       "there is no port serio7"},
      {"the mouse's port named, psmouse not loaded",
       [](FakeSerio& f, SerioOptions& o) {
         o.port = "serio1";
         f.SetDriver("serio1", "");
       },
       "serio1 is not a keyboard's port (\"i8042 AUX port\", no driver holds it)"},
      {"the mouse's port named, on serio_raw (a user's own use of it)",
       [](FakeSerio& f, SerioOptions& o) {
         o.port = "serio1";
         f.SetDriver("serio1", "serio_raw");
       },
       "serio1 is not a keyboard's port (\"i8042 AUX port\", serio_raw holds it)"},
  };
  for (const Case& c : cases) {
    FakeSerio fake;
    std::ostringstream notices;
    SerioOptions o = OptionsFor(fake, &notices);
    c.arrange(fake, o);
    Bench b(&fake);
    try {
      SerioLink::Open(o, b.clock, b.keys);
      ADD_FAILURE() << c.what << ": opened";
    } catch (const LinkError& e) {
      const std::string line = e.what();
      EXPECT_NE(line.find(c.says), std::string::npos) << c.what << ": " << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << c.what;
    }
    EXPECT_TRUE(fake.binds().empty()) << c.what << ": the keyboard was touched";
    EXPECT_EQ(ReadAll(fake.Port("serio1") / "drvctl"), "")
        << c.what << ": the mouse's port was touched";
    EXPECT_EQ(notices.str(), "") << c.what;
  }
}

// The port's lock is exclusive: a second run on the same port (or anyone holding its lock)
// is refused until the first is done.
TEST(SerioLink, PortHeldByAnotherRunIsBusy) {
  for (const bool byHand : {false, true}) {
    FakeSerio fake;
    Bench first(&fake);
    std::unique_ptr<SerioLink> firstRun;
    platform::UniqueFd other;
    if (byHand) {
      other.Reset(open(fake.Port().c_str(), O_RDONLY | O_DIRECTORY));
      ASSERT_EQ(flock(other.Get(), LOCK_EX), 0);
    } else {
      firstRun = SerioLink::Open(OptionsFor(fake, nullptr), first.clock, first.keys);
    }
    Bench b(&fake);
    try {
      SerioLink::Open(OptionsFor(fake, nullptr), b.clock, b.keys);
      ADD_FAILURE() << (byHand ? "a lock taken by hand" : "two runs") << ": opened";
    } catch (const LinkError& e) {
      EXPECT_STREQ(e.what(),
                   "--link=serio: serio0 is busy: another run of k7rload or svqload is using it.");
    }
    EXPECT_TRUE(fake.binds().empty());
  }
}

// Whole transfers over the wire: the controller decodes them exactly from the states the
// keyboard acknowledged; the keyboard is on serio_raw only during each transfer, back on atkbd
// with the user's LEDs after it; the only waits are the transfer's own and a look for each of
// the two binds (virtual time).
TEST(SerioLink, TransfersAreExactAndPacedOnlyByTheirOwnPauses) {
  struct Case {
    Controller which;
    int bytes;  // image bytes
    std::int16_t ledDelay;
    int resendEvery;
    bool typing;
  };
  const Case cases[] = {
      {Controller::Stick, 1000, 0, 0, false},
      {Controller::Throttle, 125, 0, 0, false},
      {Controller::Throttle, 253, 5, 0, false},
      {Controller::Stick, 200, 0, 7, false},  // every seventh byte asked for again
      {Controller::Stick, 100, 0, 0, true},   // the user types all through the transfer
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.bytes) + " bytes, resend " +
                             std::to_string(c.resendEvery) + (c.typing ? ", typing" : "");
    PtyKeyboard keyboard(c.which, c.bytes == 253 ? 256 : 128);
    keyboard.resendEvery = c.resendEvery;
    keyboard.typing = c.typing;
    FakeSerio fake(keyboard.slavePath());
    Bench b(&fake);
    auto link = SerioLink::Open(OptionsFor(fake, nullptr), b.clock, b.keys);
    auto channel = link->NewChannel(c.which);
    channel->LedDelay = c.ledDelay;
    const std::int64_t start = b.clock.NowUs();
    if (c.which == Controller::Stick) {
      TransferStickImage(*channel, NoProgress(), test_support::StickImageOf(c.bytes));
    } else {
      TransferThrottleImage(*channel, NoProgress(), test_support::ThrottleImageOf(c.bytes - 1),
                            c.bytes - 1);
    }
    const std::int64_t bindLooksUs = 2 * 1000;
    const std::int64_t pausesUs =
        bindLooksUs + 50'000 + 10'000 * ((c.bytes + 1) / 2) + 4'000 * (c.bytes + 1) * c.ledDelay;
    EXPECT_EQ(b.clock.NowUs() - start, pausesUs) << what << ": no wait of its own";
    EXPECT_FALSE(link->taken()) << what;
    EXPECT_EQ(fake.binds(), (std::vector<std::string>{"serio_raw", "atkbd"})) << what;
    EXPECT_EQ(fake.Driver(), "atkbd") << what;
    const auto r = keyboard.receptions();
    ASSERT_EQ(r.size(), 1u) << what;
    EXPECT_TRUE(r[0].ok()) << what << ": " << r[0].fault;
    EXPECT_EQ(r[0].image.size(), static_cast<std::size_t>(c.bytes)) << what;
    EXPECT_EQ(keyboard.statesSeen(), 4 * (c.bytes + 1)) << what << ": each state once";
    EXPECT_EQ(link->stats().writes, 4 * (c.bytes + 1)) << what;
    EXPECT_EQ(link->stats().resends > 0, c.resendEvery > 0) << what;
    EXPECT_EQ(link->stats().strayBytes > 0, c.typing) << what;
    EXPECT_EQ(keyboard.spokeTooSoon(), 0) << what << ": a scan code taken for an acknowledgement";
    EXPECT_EQ(EventLedStates(fake.EventWrites()), std::vector<std::uint8_t>{kNumLock})
        << what << ": the user's LEDs";
    const pid_t guardian = link->guardianPid();
    EXPECT_EQ(waitpid(guardian, nullptr, WNOHANG), 0) << what << ": the guardian is there";
    link.reset();
    EXPECT_EQ(fake.binds().size(), 2u) << what << ": the guardian, told done, writes nothing";
  }
}

TEST(SerioLink, TwoTransfersTakeTheKeyboardTwiceAndGiveItBackBetween) {
  PtyKeyboard keyboard;
  FakeSerio fake(keyboard.slavePath());
  Bench b(&fake);
  auto link = SerioLink::Open(OptionsFor(fake, nullptr), b.clock, b.keys);
  auto stick = link->NewChannel(Controller::Stick);
  auto throttle = link->NewChannel(Controller::Throttle);
  TransferStickImage(*stick, NoProgress(), test_support::StickImageOf(20));
  EXPECT_EQ(fake.Driver(), "atkbd") << "the keyboard is the user's at the prompts between";
  TransferThrottleImage(*throttle, NoProgress(), test_support::ThrottleImageOf(124), 124);
  EXPECT_EQ(fake.binds(), (std::vector<std::string>{"serio_raw", "atkbd", "serio_raw", "atkbd"}));
}

TEST(SerioLink, AKeyboardThatDoesNotAnswerEndsTheTransferAndIsGivenBack) {
  struct Case {
    const char* what;
    int silentAfter;
    int resendEvery;
    const char* says;
  };
  const Case cases[] = {
      {"silent", 30, 0, "did not acknowledge the set-LEDs command within 50 ms"},
      {"resend for ever", -1, 1, "still asked for the set-LEDs command again after 3 resends"},
  };
  for (const Case& c : cases) {
    PtyKeyboard keyboard;
    keyboard.silentAfter = c.silentAfter;
    keyboard.resendEvery = c.resendEvery;
    FakeSerio fake(keyboard.slavePath());
    Bench b(&fake);
    SerioOptions options = OptionsFor(fake, nullptr);
    options.timing = WireTiming{};
    auto link = SerioLink::Open(options, b.clock, b.keys);
    auto channel = link->NewChannel(Controller::Stick);
    try {
      TransferStickImage(*channel, NoProgress(), test_support::StickImageOf(100));
      ADD_FAILURE() << c.what << ": the transfer went through";
    } catch (const LinkError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << c.what << ": " << e.what();
    }
    EXPECT_EQ(fake.Driver(), "atkbd") << c.what;
    EXPECT_EQ(fake.binds(), (std::vector<std::string>{"serio_raw", "atkbd"})) << c.what;
  }
}

// The wire alone, on the pty keyboard.
std::unique_ptr<RawKeyboard> WireTo(const PtyKeyboard& keyboard, console::Clock& clock,
                                    WireTiming timing = {2'000'000, 3, 64}) {
  platform::UniqueFd fd(
      open(keyboard.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  EXPECT_TRUE(fd);
  return std::make_unique<RawKeyboard>(std::move(fd), "pty", clock, timing);
}

TEST(SerioWire, AByteIsSentAgainUpToThreeTimesNoMore) {
  for (const int asks : {3, 4}) {
    PtyKeyboard keyboard;
    keyboard.resendTimes = asks;
    console::VirtualClock clock;
    auto wire = WireTo(keyboard, clock);
    if (asks == 3) {
      EXPECT_NO_THROW(wire->SetLeds(4));
      EXPECT_EQ(wire->stats().resends, 6) << "three for the command, three for the state";
      EXPECT_EQ(keyboard.states(), std::vector<std::uint8_t>{4});
      continue;
    }
    try {
      wire->SetLeds(4);
      ADD_FAILURE() << "a fourth resend was taken";
    } catch (const LinkError& e) {
      EXPECT_NE(std::string(e.what()).find("again after 3 resends"), std::string::npos) << e.what();
    }
    EXPECT_EQ(keyboard.bytesReceived(), 4) << "the command once and three times again";
    EXPECT_TRUE(keyboard.states().empty());
  }
}

// An acknowledgement waiting on the line before a command (the answer to the kernel's last
// command before the port was taken) must not pass for the answer to ours: the keyboard takes
// 5 ms to answer, and the link waits for it.
TEST(SerioWire, WhatWaitsOnTheLineBeforeACommandIsDropped) {
  PtyKeyboard keyboard;
  keyboard.answerAfterMs = 5;
  console::VirtualClock clock;
  auto wire = WireTo(keyboard, clock);
  ASSERT_TRUE(keyboard.Say(kKeyboardAck));
  wire->SetLeds(4);
  ASSERT_TRUE(keyboard.Say(kKeyboardAck));
  wire->SetLeds(1);
  EXPECT_EQ(keyboard.spokeTooSoon(), 0) << "a byte sent before the keyboard had answered";
  EXPECT_EQ(keyboard.states(), (std::vector<std::uint8_t>{4, 1}));
  EXPECT_EQ(wire->stats().strayBytes, 2);
}

// Both of serio's timeouts are kept on the link's clock: a bind that never shows and a
// keyboard that never answers end at the deadline of virtual time.
TEST(SerioTimeouts, ABindAndAnAnswerAreWaitedForOnTheLinksClock) {
  {
    FakeSerio fake;
    SerioPort port(fake.roots, "serio0");
    SerioClock clock(&fake);
    try {
      port.Bind("psmouse", 2'000'000, clock);  // a word the core takes and does nothing with
      ADD_FAILURE() << "bound";
    } catch (const LinkError& e) {
      EXPECT_STREQ(e.what(), "serio: serio0 did not go to psmouse (its driver is atkbd).");
    }
    EXPECT_EQ(clock.NowUs(), 2'000'000);
    EXPECT_EQ(fake.binds(), std::vector<std::string>{"psmouse"});
  }
  {
    PtyKeyboard keyboard;
    keyboard.silentAfter = 0;
    console::VirtualClock clock;
    auto wire = WireTo(keyboard, clock, WireTiming{});
    try {
      wire->SetLeds(4);
      ADD_FAILURE() << "acknowledged";
    } catch (const LinkError& e) {
      EXPECT_NE(std::string(e.what()).find("did not acknowledge the set-LEDs command within 50 ms"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(clock.NowUs(), WireTiming{}.ackTimeoutUs);
  }
}

// A clock whose sleep is interrupted once time passes a given moment, as Ctrl-C does.
class InterruptingClock : public SerioClock {
 public:
  using SerioClock::SerioClock;
  void SleepUntilUs(std::int64_t deadlineUs) override {
    if (deadlineUs > interruptAtUs) throw console::Interrupted(SIGINT);
    SerioClock::SleepUntilUs(deadlineUs);
  }
  // As the real clock's: the way out sleeps whatever signal is pending.
  void SleepThroughSignalsUntilUs(std::int64_t deadlineUs) override {
    SerioClock::SleepUntilUs(deadlineUs);
  }
  std::int64_t interruptAtUs = console::kForever;
};

TEST(SerioLink, CtrlCMidTransferGivesTheKeyboardBackWithTheUsersLeds) {
  PtyKeyboard keyboard;
  FakeSerio fake(keyboard.slavePath());
  InterruptingClock clock(&fake);
  console::ScriptedKeys keys(clock);
  auto link = SerioLink::Open(OptionsFor(fake, nullptr), clock, keys);
  auto channel = link->NewChannel(Controller::Stick);
  clock.interruptAtUs = 500'000;
  EXPECT_THROW(TransferStickImage(*channel, NoProgress(), test_support::StickImageOf(200)),
               console::Interrupted);
  EXPECT_GT(keyboard.statesSeen(), 0);
  EXPECT_EQ(fake.binds(), (std::vector<std::string>{"serio_raw", "atkbd"}));
  EXPECT_EQ(fake.Driver(), "atkbd");
  EXPECT_EQ(EventLedStates(fake.EventWrites()), std::vector<std::uint8_t>{kNumLock});
}

TEST(SerioLink, TheBiosPathsClosingPulseGoesThroughTheKernelAndTheLedsComeBack) {
  // It comes after the transfer, when the keyboard is atkbd's again: no take for two states.
  FakeSerio fake;
  Bench b(&fake);
  {
    auto link = SerioLink::Open(OptionsFor(fake, nullptr), b.clock, b.keys);
    auto channel = link->NewChannel(Controller::Stick);
    channel->UseBiosLeds = true;
    channel->PulseLeds();
  }
  EXPECT_TRUE(fake.binds().empty());
  EXPECT_EQ(EventLedStates(fake.EventWrites()), (std::vector<std::uint8_t>{7, 0, kNumLock}));
}

TEST(SerioLink, APortLeftOnSerioRawIsGivenBackFirstWithOneLine) {
  PtyKeyboard keyboard;
  FakeSerio fake(keyboard.slavePath());
  fake.SetDriver("serio0", "serio_raw");
  std::ostringstream notices;
  Bench b(&fake);
  auto link = SerioLink::Open(OptionsFor(fake, &notices), b.clock, b.keys);
  EXPECT_EQ(notices.str(),
            "serio: serio0 was left on serio_raw by a run that did not end; giving it back to "
            "atkbd first.\n");
  EXPECT_EQ(fake.binds(), std::vector<std::string>{"atkbd"});
  EXPECT_EQ(fake.Driver(), "atkbd");
  auto channel = link->NewChannel(Controller::Stick);
  TransferStickImage(*channel, NoProgress(), test_support::StickImageOf(10));
  EXPECT_TRUE(keyboard.receptions().at(0).ok());
}

// The tool holding the keyboard mid-transfer is killed outright: its guardian gives the port
// back to atkbd, and lets go of the port's lock, so the next run can have it.
TEST(SerioGuardian, GivesTheKeyboardBackWhenTheToolIsKilledMidTransfer) {
  PtyKeyboard keyboard;
  FakeSerio fake(keyboard.slavePath(), FakeSerio::Core::OwnThread);
  const SerioOptions options = OptionsFor(fake, nullptr);
  const pid_t tool = fork();
  ASSERT_GE(tool, 0);
  if (tool == 0) {
    // The core's thread stayed with the test: the binds wait for it in real time.
    Bench b(nullptr);
    b.clock.realPauses = true;
    auto link = SerioLink::Open(options, b.clock, b.keys);
    auto channel = link->NewChannel(Controller::Stick);
    TransferStickImage(*channel, NoProgress(), test_support::StickImageOf(1000));
    _exit(3);  // not reached in time: the test kills it first
  }
  ASSERT_TRUE(Eventually([&] { return keyboard.statesSeen() >= 40; })) << "the transfer began";
  ASSERT_EQ(fake.Driver(), "serio_raw");
  kill(tool, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(tool, &status, 0), tool);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(Eventually([&] { return fake.binds().size() == 2; }));
  EXPECT_EQ(fake.binds(), (std::vector<std::string>{"serio_raw", "atkbd"}));
  EXPECT_TRUE(Eventually([&] { return fake.Driver() == "atkbd"; }));
  EXPECT_LT(keyboard.statesSeen(), 4 * 1001) << "killed before the end";

  // The guardian may still be on its way out (the link's waits are on virtual time here).
  EXPECT_TRUE(Eventually([&] {
    const platform::UniqueFd lock(open(fake.Port().c_str(), O_RDONLY | O_DIRECTORY));
    return flock(lock.Get(), LOCK_EX | LOCK_NB) == 0;
  }));
  Bench b(&fake);
  EXPECT_NO_THROW(SerioLink::Open(options, b.clock, b.keys));
}

TEST(SerioGuardian, IgnoresTheTerminalsSignalsAndSaysNothingWhenToldDone) {
  FakeSerio fake("", FakeSerio::Core::OwnThread);
  SerioPort port(fake.roots, "serio0");
  {
    SerioGuardian guardian(port, -1);
    for (int sig : {SIGINT, SIGHUP, SIGTERM}) kill(guardian.pid(), sig);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(waitpid(guardian.pid(), nullptr, WNOHANG), 0)
        << "still there after Ctrl-C and hang-up";
    guardian.Taking();
    guardian.GaveBack();
  }
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(fake.binds().empty());
}

TEST(SerioGuardian, LetGoWithoutDoneItGivesBackAKeyboardThatMayBeAway) {
  struct Case {
    const char* what;
    const char* driver;
    bool taken;
    bool givesBack;
  };
  const Case cases[] = {
      {"on atkbd, never taken", "atkbd", false, false},
      {"on serio_raw", "serio_raw", false, true},
      {"taken, bind not yet seen", "atkbd", true, true},
  };
  for (const Case& c : cases) {
    FakeSerio fake("", FakeSerio::Core::OwnThread);
    fake.SetDriver("serio0", c.driver);
    SerioPort port(fake.roots, "serio0");
    SerioGuardian guardian(port, -1);
    if (c.taken) guardian.Taking();
    guardian.Release(false);
    // The guardian is a process of its own: give a loaded machine time to schedule it.
    for (int i = 0; i < 200 && c.givesBack && fake.binds().empty(); ++i)
      std::this_thread::sleep_for(10ms);
    if (!c.givesBack) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(fake.binds(),
              c.givesBack ? std::vector<std::string>{"atkbd"} : std::vector<std::string>{})
        << c.what;
  }
}

TEST(SerioPort, FindsTheKeyboardPortAndItsDevices) {
  PtyKeyboard keyboard;
  FakeSerio fake(keyboard.slavePath());
  EXPECT_EQ(FindI8042KeyboardPorts(fake.roots), std::vector<std::string>{"serio0"});
  SerioPort port(fake.roots, "serio0");
  SerioClock clock(&fake);
  EXPECT_EQ(port.Driver(), "atkbd");
  EXPECT_EQ(port.EventDevicePath(), fake.roots.dev + "/input/event1");
  EXPECT_EQ(port.ReadLeds(), std::optional<std::uint8_t>{kNumLock}) << "from the LED class files";
  EXPECT_EQ(port.RawDevicePath(), "");
  port.Bind("serio_raw", 2'000'000, clock);
  EXPECT_EQ(port.RawDevicePath(), fake.roots.dev + "/serio_raw0");
  EXPECT_EQ(port.EventDevicePath(), "");
  // Each bind makes the next number: the device is found anew every time.
  port.Bind("atkbd", 2'000'000, clock);
  EXPECT_EQ(port.RawDevicePath(), "");
  EXPECT_EQ(port.EventDevicePath(), fake.roots.dev + "/input/event2");
  port.Bind("serio_raw", 2'000'000, clock);
  EXPECT_EQ(port.RawDevicePath(), fake.roots.dev + "/serio_raw1");
}

}  // namespace
}  // namespace ledlink
