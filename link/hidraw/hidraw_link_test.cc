#include "link/hidraw/hidraw_link.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "console/interrupt.h"
#include "console/test_console.h"
#include "link/sim/sim_controller.h"
#include "link/transfer.h"
#include "testing/link_test_support.h"
#include "testing/no_keys.h"
#include "platform/unique_fd.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A keyboard numbering its reports, its LED report 2 after a byte of vendor output in report
// 3: Scroll bit 0, Num bit 1, Caps bit 2, Kana bit 3 of the report's one byte.
const Bytes kDescriptor = {0x85, 0x03, 0x06, 0x00, 0xFF, 0x09, 0x01, 0x75, 0x08, 0x95, 0x01, 0x91,
                           0x02, 0x85, 0x02, 0x05, 0x08, 0x09, 0x03, 0x09, 0x01, 0x09, 0x02, 0x09,
                           0x05, 0x75, 0x01, 0x95, 0x04, 0x91, 0x02, 0x95, 0x04, 0x91, 0x01};
// A mouse's: no output report at all.
const Bytes kMouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01,
                      0x29, 0x03, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0xC0};

// What the keyboard makes of a write, by its own layout (not the link's parser): report 2,
// one byte.
struct Seen {
  std::int64_t startUs, endUs;
  std::uint8_t state;
  bool kana;
};
std::optional<Seen> Decode(const Bytes& b, std::int64_t startUs, std::int64_t endUs) {
  if (b.size() != 2 || b[0] != 2 || (b[1] & 0xF0)) return std::nullopt;
  const std::uint8_t state = static_cast<std::uint8_t>(
      (b[1] & 1 ? kScrollLock : 0) | (b[1] & 2 ? kNumLock : 0) | (b[1] & 4 ? kCapsLock : 0));
  return Seen{startUs, endUs, state, (b[1] & 8) != 0};
}

// The keyboard behind the node, on virtual time: every write takes `writeUs`; one write can
// return late or fail. The states it took feed a simulated controller.
struct FakeKeyboard {
  explicit FakeKeyboard(console::VirtualClock& c) : clock(c) {}
  console::VirtualClock& clock;
  Bytes descriptor = kDescriptor;
  std::int64_t writeUs = 2'000;
  int lateAt = -1;  // the write (counted from 0) that returns only after lateUs
  std::int64_t lateUs = 0;
  int failAt = -1;
  int writes = 0;
  int malformed = 0;
  std::vector<Seen> seen;
  SimController controller{Controller::Stick, 128};
};

class FakeNode : public HidrawNode {
 public:
  explicit FakeNode(FakeKeyboard& k) : k_(k) {}
  Bytes ReportDescriptor() override { return k_.descriptor; }
  int Write(std::span<const std::uint8_t> report) override {
    const int n = k_.writes++;
    if (n == k_.failAt) return EIO;
    const std::int64_t start = k_.clock.NowUs();
    k_.clock.Advance(n == k_.lateAt ? k_.lateUs : k_.writeUs);
    const auto s = Decode(Bytes(report.begin(), report.end()), start, k_.clock.NowUs());
    if (!s) {
      ++k_.malformed;
      return 0;
    }
    k_.seen.push_back(*s);
    k_.controller.SeeLeds(s->state);
    return 0;
  }

 private:
  FakeKeyboard& k_;
};

// sysfs and /dev as the kernel lays out USB keyboards: /sys/class/input/eventN/device is the
// input device in its HID device's input/ folder, whose hidraw/ folder names the node.
class FakeUsb {
 public:
  FakeUsb()
      : root_(fs::temp_directory_path() /
              ("hidraw_" + std::to_string(getpid()) + "_" + std::to_string(counter_++))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "dev/input");
  }
  ~FakeUsb() { fs::remove_all(root_); }

  void Keyboard(int n, const std::string& name, const std::string& leds = "1f") {
    const fs::path hid =
        root_ / ("sys/devices/usb" + std::to_string(n) + "/0003:0627:0001.000" + std::to_string(n));
    const std::string input = "input" + std::to_string(10 + n);
    const fs::path dev = hid / "input" / input;
    Write(dev / "name", name);
    Write(dev / "id/bustype", "0003");
    Write(dev / "capabilities/led", leds);
    const std::string node = "hidraw" + std::to_string(n);
    fs::create_directories(hid / "hidraw" / node);
    fs::create_directories(root_ / "sys/class/hidraw" / node);
    const fs::path event = root_ / "sys/class/input" / ("event" + std::to_string(n));
    fs::create_directories(event);
    fs::create_directory_symlink(dev, event / "device");
    Write(root_ / "dev" / node, "");
    Write(root_ / "dev/input" / ("event" + std::to_string(n)), "");
  }
  // A hidraw node that belongs to no keyboard (a mouse).
  void OtherNode(int n) {
    fs::create_directories(root_ / "sys/class/hidraw" / ("hidraw" + std::to_string(n)));
  }

  std::string Sys() const { return (root_ / "sys").string(); }
  std::string Dev(const std::string& rel = "") const {
    return (rel.empty() ? root_ / "dev" : root_ / "dev" / rel).string();
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(root_ / "dev" / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  fs::path root_;
  static inline int counter_ = 0;
};

// A clock whose sleep is interrupted once time passes a given moment, as a signal does.
class InterruptingClock : public console::VirtualClock {
 public:
  void SleepUntilUs(std::int64_t deadlineUs) override {
    if (deadlineUs > interruptAtUs) throw console::Interrupted(signal);
    VirtualClock::SleepUntilUs(deadlineUs);
  }
  std::int64_t interruptAtUs = console::kForever;
  int signal = SIGINT;
};

struct Bench {
  InterruptingClock clock;
  test_support::NoKeys keys{clock};
  FakeKeyboard keyboard{clock};
  FakeUsb usb;
  // The kernel's LEDs: Num Lock and Kana, as EVIOCGLED gives them.
  std::uint32_t kernelLeds = 1u << LED_NUML | 1u << LED_KANA;
  int openError = 0;

  HidrawOptions Options(const std::string& device = "") {
    HidrawOptions o;
    o.sysRoot = usb.Sys();
    o.devRoot = usb.Dev();
    o.device = device;
    o.open = [this](const std::string&, int& error) -> std::unique_ptr<HidrawNode> {
      error = openError;
      if (openError) return nullptr;
      return std::make_unique<FakeNode>(keyboard);
    };
    o.kernelLeds = [this](const HidrawKeyboard&) { return std::optional(kernelLeds); };
    o.uid = 1000;
    o.user = "pilot";
    return o;
  }
  std::unique_ptr<HidrawLink> Open(const std::string& device = "") {
    return HidrawLink::Open(Options(device), clock, keys);
  }
  std::string Refusal(const std::string& device = "") {
    try {
      Open(device);
    } catch (const LinkError& e) {
      return e.what();
    }
    return "(opened)";
  }
};

std::string Tidy(std::string text, const FakeUsb& usb) {
  const std::string root = usb.Dev() + "/";
  for (auto at = text.find(root); at != std::string::npos; at = text.find(root))
    text.replace(at, root.size(), "/dev/");
  return text;
}

TEST(HidrawLink, FindsTheOneUsbKeyboardAndRefusesOneLineOtherwise) {
  Bench none;
  EXPECT_EQ(none.Refusal(),
            "--link=hidraw: no USB keyboard with lock LEDs has a hidraw node here (a PS/2 "
            "keyboard has none): use --link=evdev or --link=console.");

  Bench b;
  b.usb.Keyboard(0, "QEMU USB Keyboard");
  b.usb.Keyboard(2, "Adapter", "7");
  b.usb.Keyboard(1, "No LEDs", "0");
  b.usb.OtherNode(4);
  EXPECT_EQ(Tidy(b.Refusal(), b.usb),
            "--link=hidraw: 2 USB keyboards with lock LEDs: /dev/hidraw0 (QEMU USB Keyboard, "
            "/dev/input/event0), /dev/hidraw2 (Adapter, /dev/input/event2); name the one the "
            "controller is behind: --link=hidraw:/dev/hidrawN.");
  auto link = b.Open(b.usb.Dev("hidraw2"));
  EXPECT_EQ(Tidy(link->Describe(), b.usb), "hidraw /dev/hidraw2");
  EXPECT_EQ(Tidy(link->keyboard().event, b.usb), "/dev/input/event2");
  EXPECT_EQ(link->report().reportId, 2);
  link.reset();
  EXPECT_EQ(b.keyboard.writes, 0) << "opening writes nothing";

  const std::string list =
      "/dev/hidraw0 (QEMU USB Keyboard, /dev/input/event0), /dev/hidraw2 (Adapter, "
      "/dev/input/event2).";
  EXPECT_EQ(Tidy(b.Refusal(b.usb.Dev("hidraw4")), b.usb),
            "--link=hidraw: /dev/hidraw4 is not the node of a keyboard with lock LEDs; those "
            "are: " +
                list);
  EXPECT_EQ(Tidy(b.Refusal(b.usb.Dev("input/event0")), b.usb),
            "--link=hidraw: /dev/input/event0 is not a hidraw node; the keyboards' nodes: " + list);
  b.openError = EACCES;
  EXPECT_EQ(Tidy(b.Refusal(b.usb.Dev("hidraw0")), b.usb),
            "--link=hidraw: /dev/hidraw0: no write access; give pilot write access only (reading "
            "the node would give the key presses): sudo setfacl -m u:pilot:w /dev/hidraw0 (again "
            "after the keyboard is plugged in anew), or run as root.");
  b.openError = 0;
  b.keyboard.descriptor = kMouse;
  EXPECT_EQ(Tidy(b.Refusal(b.usb.Dev("hidraw0")), b.usb),
            "--link=hidraw: /dev/hidraw0 (QEMU USB Keyboard) has no LED output report with Num, "
            "Caps and Scroll Lock; use --link=evdev or --link=console.");
}

// A whole stick image: every state one report, each write started at least the gap after the
// previous one returned, the image decoded exact, and the user's LEDs back, Kana kept as the
// kernel holds it; DLDELAY above the gap widens it.
TEST(HidrawLink, OneReportPerStateAfterTheGapAndTheUsersLedsBack) {
  for (const int dlDelay : {0, 25}) {
    SCOPED_TRACE(dlDelay);
    Bench b;
    b.usb.Keyboard(0, "QEMU USB Keyboard");
    const auto image = test_support::StickImageOf(40);
    {
      const auto link = b.Open();
      auto channel = link->NewChannel(Controller::Stick);
      channel->LedDelay = static_cast<std::int16_t>(dlDelay);
      b.keyboard.controller.TransferBegins();
      TransferStickImage(*channel, NoProgress(), image);
      b.keyboard.controller.TransferEnds();
      EXPECT_EQ(b.keyboard.seen.size(), 4 * (image.size() + 1) + 1) << "the states and the restore";
    }
    EXPECT_EQ(b.keyboard.malformed, 0);
    ASSERT_EQ(b.keyboard.controller.receptions().size(), 1u);
    EXPECT_EQ(b.keyboard.controller.receptions()[0].image, image);
    EXPECT_TRUE(b.keyboard.controller.receptions()[0].ok());
    const std::int64_t gap = std::max(10'000, dlDelay * 1000);
    for (std::size_t i = 1; i < b.keyboard.seen.size(); ++i)
      ASSERT_GE(b.keyboard.seen[i].startUs - b.keyboard.seen[i - 1].endUs, gap) << i;
    for (const auto& s : b.keyboard.seen) ASSERT_TRUE(s.kana);
    EXPECT_EQ(b.keyboard.seen.back().state, kNumLock);
    // The pace: the gap and the write for each state and the restore, and the transfer's own
    // pauses.
    const std::int64_t writes = 4 * (static_cast<std::int64_t>(image.size()) + 1) + 1;
    EXPECT_LE(b.keyboard.seen.back().startUs, 50'000 + writes * (gap + 2'000) + 10'000 * 21);
  }
}

TEST(HidrawLink, AWriteThatFailsOrReturnsLateEndsTheTransferInOneLine) {
  struct Case {
    int failAt, lateAt;
    std::int64_t lateUs;
    const char* line;
  };
  const Case cases[] = {
      {30, -1, 0,
       "hidraw /dev/hidraw0: the keyboard took no LED report (Input/output error); the transfer "
       "is ended."},
      {-1, 30, 1'200'000,
       "hidraw /dev/hidraw0: the keyboard took 1.20 s to take an LED report (more than 1 s); the "
       "transfer is ended."},
      {-1, 30, 1'000'000, ""},  // as long as the limit: still in time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Bench b;
    b.usb.Keyboard(0, "QEMU USB Keyboard");
    b.keyboard.failAt = c.failAt;
    b.keyboard.lateAt = c.lateAt;
    b.keyboard.lateUs = c.lateUs;
    std::string error;
    {
      const auto link = b.Open();
      auto channel = link->NewChannel(Controller::Stick);
      try {
        TransferStickImage(*channel, NoProgress(), test_support::StickImageOf(20));
      } catch (const LinkError& e) {
        error = Tidy(e.what(), b.usb);
      }
      if (!error.empty()) {
        EXPECT_EQ(b.keyboard.writes, 32) << "nothing more after the fault but the restore";
      }
    }
    EXPECT_EQ(error, c.line);
    EXPECT_EQ(b.keyboard.seen.back().state, kNumLock) << "the user's LEDs back all the same";
  }
}

// Ctrl-C, SIGTERM and SIGHUP mid-transfer: the signal passes through and the user's LEDs
// are written back on the way out.
TEST(HidrawLink, ASignalMidTransferStillPutsTheUsersLedsBack) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    Bench b;
    b.usb.Keyboard(0, "QEMU USB Keyboard");
    b.clock.interruptAtUs = 500'000;
    b.clock.signal = sig;
    int caught = 0;
    {
      const auto link = b.Open();
      auto channel = link->NewChannel(Controller::Stick);
      try {
        TransferStickImage(*channel, NoProgress(), test_support::StickImageOf(200));
      } catch (const console::Interrupted& e) {
        caught = e.signal;
      }
      ASSERT_GT(b.keyboard.seen.size(), 10u);
      EXPECT_EQ(b.keyboard.seen.back().state, kNumLock) << "back before the link goes";
      EXPECT_TRUE(b.keyboard.seen.back().kana);
    }
    EXPECT_EQ(caught, sig);
    EXPECT_LT(b.keyboard.seen.size(), 4u * 201) << "the transfer was cut short";
  }
}

// The tool killed mid-transfer: its guardian writes the user's LEDs to the node itself. The
// node here is a plain file, so what it wrote stays to be decoded.
TEST(HidrawLink, TheGuardianPutsTheUsersLedsBackAfterSigkill) {
  Bench b;
  b.usb.Keyboard(0, "QEMU USB Keyboard");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  platform::UniqueFd ready[2] = {platform::UniqueFd(pipeFds[0]), platform::UniqueFd(pipeFds[1])};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ready[0].Reset();
    try {
      const auto link = b.Open();
      auto channel = link->NewChannel(Controller::Stick);
      link->TransferBegins();
      channel->WriteLeds(kCapsLock | kScrollLock);
      const char c = 'w';
      if (write(ready[1].Get(), &c, 1) != 1) _exit(2);
      pause();
    } catch (...) {
    }
    _exit(1);
  }
  ready[1].Reset();
  char c = 0;
  ASSERT_EQ(read(ready[0].Get(), &c, 1), 1);
  ready[0].Reset();
  EXPECT_EQ(b.usb.Read("hidraw0"), "") << "nothing written to the node before the kill";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::string written;
  for (int i = 0; i < 500 && written.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    written = b.usb.Read("hidraw0");
  }
  const auto s = Decode(Bytes(written.begin(), written.end()), 0, 0);
  ASSERT_TRUE(s) << written.size() << " bytes";
  EXPECT_EQ(s->state, kNumLock);
  EXPECT_TRUE(s->kana);
}

}  // namespace
}  // namespace ledlink
