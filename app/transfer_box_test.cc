/*
 * Tests the transfers together with their progress box, on a virtual clock and an in-memory
 * screen. The first group runs them through a Rig, whose BarWatcher sits behind the keyboard model
 * and notes time and screen contents at each LED state. From those notes the tests work out after
 * which image byte a bar cell was filled and when each byte began. The round-trip group replaces
 * the watcher with SimLink and compares the image it decoded, or the fault it reports, with what
 * was sent.
 */
#include "app/transfer_box.h"

#include <gtest/gtest.h>

#include <memory>

#include "config/tool_config.h"
#include "console/test_console.h"
#include "link/keyboard_model.h"
#include "testing/link_test_support.h"
#include "link/sim/sim_link.h"

namespace app {
namespace {

using namespace ledlink;

using test_support::StickImageOf;
using test_support::ThrottleImageOf;

// Counts over the whole row, with columns from 1, so a cell drawn outside the bar would be counted
// too.
int FilledCells(const console::Screen& s) {
  int n = 0;
  for (int col = 1; col <= console::Screen::kCols; ++col)
    n += s.At(col, 19).ch == console::cp437::kDarkShade;
  return n;
}

// Watches the keyboard, and for every image byte notes how many bar cells were filled when the
// byte after it began (so after the byte itself and its bar step).
class BarWatcher : public LedSink {
 public:
  BarWatcher(console::Clock& clock, const console::Screen& screen)
      : clock_(clock), screen_(screen) {}
  // A byte takes four states. States 0 to 3 are the start byte and 4 to 7 image byte 0, so state
  // 8, the first of image byte 1, is the earliest moment to record the bar after byte 0. The last
  // byte has no successor, which is why Finish adds its entry.
  void ShowLeds(std::uint8_t, LedPath path) override {
    if (states_ % 4 == 0 && states_ >= 8) cellsAfterByte.push_back(FilledCells(screen_));
    ++states_;
    at.push_back(clock_.NowUs());
    paths.push_back(path);
    boxDrawnAtWrite.push_back(screen_.At(8, 14).ch == console::cp437::kTopLeft);
  }
  // Closes the record once the transfer returned.
  void Finish() { cellsAfterByte.push_back(FilledCells(screen_)); }

  std::vector<int> cellsAfterByte;  // index k: after image byte k
  // Clock time of each state in microseconds; entry i belongs to state i, as in the vectors below.
  std::vector<std::int64_t> at;
  std::vector<LedPath> paths;
  // Whether the top left corner of the box was on screen when the state arrived.
  std::vector<bool> boxDrawnAtWrite;

 private:
  console::Clock& clock_;
  const console::Screen& screen_;
  int states_ = 0;
};

SimOptions BackspaceAnswer() {
  SimOptions o;
  o.answer = console::kBackspace;
  return o;
}

// Merging is on in both variants, so the spacing is the one thing that differs between them.
SimOptions KernelModel(bool spaced) {
  SimOptions o;
  o.kernelMerging = true;
  o.kernelSpacing = spaced;
  return o;
}

// Members are built in the order they stand in, and later ones are handed the earlier ones, so the
// order must stay. The helpers refer to cfg, so a test may change colours after the Rig exists and
// before the transfer.
struct Rig {
  console::TestConsole tc;
  config::ToolConfig cfg;
  ToolUi helpers{tc.console, cfg};
  BarWatcher watcher{tc.clock, tc.screen};
  KeyboardModel keyboard{watcher};
  LedChannel channel{tc.clock, keyboard, keyboard};
};

// Image bytes after which a cell was newly filled.
std::vector<int> FillPoints(const std::vector<int>& cellsAfterByte) {
  std::vector<int> points;
  int before = 0;
  for (std::size_t k = 0; k < cellsAfterByte.size(); ++k) {
    // Two cells filled during one byte would give a single point, so comparing the number of
    // points with the number of cells also proves that they were filled one at a time.
    if (cellsAfterByte[k] != before) points.push_back(static_cast<int>(k));
    before = cellsAfterByte[k];
  }
  return points;
}

TEST(TransferStickImage, BarCellsSpreadOverTheImage) {
  struct Case {
    int n;
    int cells;
    int firstAfter;  // image index after which the first cell fills, -1 for none
    int lastAfter;
  };
  // Images shorter than the bar leave part of it empty, and 25 bytes fill just 24 cells, the first
  // after byte 1. From 100 bytes on the whole bar is filled, and the last cell comes with the last
  // byte.
  const Case cases[] = {
      {0, 0, -1, -1}, {10, 10, 0, 9}, {25, 24, 1, 24}, {100, 25, 4, 99}, {1000, 25, 40, 999},
  };
  for (const auto& c : cases) {
    Rig r;
    const std::vector<std::uint8_t> image(static_cast<std::size_t>(c.n), 0x37);
    TransferStickImage(r.channel, r.helpers, image);
    r.watcher.Finish();
    // Four states for the start byte and for each image byte: 100 bytes give 404.
    EXPECT_EQ(r.watcher.at.size(), 4u * (1 + c.n)) << c.n;
    EXPECT_EQ(FilledCells(r.tc.screen), c.cells) << c.n;
    EXPECT_EQ(r.tc.screen.TextAt(29, 19, c.cells), std::string(c.cells, '\xB2')) << c.n;
    // The end mark must survive: one cell too many would overwrite column 54.
    EXPECT_EQ(r.tc.screen.At(54, 19).ch, '<') << c.n;
    // Without image bytes there are no fill points, and front() and back() below need at least
    // one.
    if (c.n == 0) continue;
    const auto points = FillPoints(r.watcher.cellsAfterByte);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(c.cells)) << c.n;
    EXPECT_EQ(points.front(), c.firstAfter) << c.n;
    EXPECT_EQ(points.back(), c.lastAfter) << c.n;
  }
}

TEST(TransferThrottleImage, BarFillsEveryFifthOrTenthByte) {
  struct Case {
    int last;
    int every;
  };
  for (const Case c : {Case{124, 5}, Case{252, 10}}) {
    Rig r;
    const auto image = ThrottleImageOf(c.last);
    TransferThrottleImage(r.channel, r.helpers, image, c.last);
    r.watcher.Finish();
    // The image runs from byte 0 to byte last, so with the start byte last + 2 bytes are sent: 126
    // for 124, 254 for 252.
    EXPECT_EQ(r.watcher.at.size(), 4u * static_cast<std::size_t>(c.last + 2)) << c.last;
    const auto points = FillPoints(r.watcher.cellsAfterByte);
    ASSERT_EQ(points.size(), 25u) << c.last;
    // Cell k fills after byte (k + 1) * every - 1. With every = 10 that is byte 9 for the first
    // cell and 249 for the 25th, so bytes 250 to 252 follow a full bar.
    for (std::size_t k = 0; k < points.size(); ++k)
      EXPECT_EQ(points[k], static_cast<int>(k + 1) * c.every - 1) << c.last << " cell " << k;
  }
}

TEST(Transfer, BoxTextsAndColours) {
  Rig r;
  r.cfg.MessageInk = 11;
  r.cfg.MessagePaper = 1;
  r.cfg.MessageTitleInk = 14;
  r.cfg.MessageFrameInk = 12;
  TransferThrottleImage(r.channel, r.helpers, ThrottleImageOf(124), 124);
  const console::Screen& s = r.tc.screen;
  EXPECT_EQ(s.At(8, 14).ch, console::cp437::kTopLeft);
  EXPECT_EQ(s.At(73, 20).ch, console::cp437::kBottomRight);
  EXPECT_EQ(s.TextAt(15, 15, 38), "             FILE TRANSFER IN PROGRESS");
  // The heading starts with 13 blanks, so column 28 holds its first letter.
  EXPECT_EQ(s.At(28, 15).attr, console::Screen::MakeAttr(14, 1));
  EXPECT_EQ(s.TextAt(15, 16, 52), "Please do not disturb the keyboard or the Sarvek ZRK");
  EXPECT_EQ(s.TextAt(15, 17, 45), "         while the file is being transferred.");
  EXPECT_EQ(s.At(15, 17).attr, console::Screen::MakeAttr(11, 1));
  EXPECT_EQ(s.TextAt(15, 19, 14), "       START >");
  EXPECT_EQ(s.TextAt(54, 19, 8), "< FINISH");
  // Column 40 is the twelfth cell of the bar.
  EXPECT_EQ(s.At(40, 19).attr, console::Screen::MakeAttr(11, 1)) << "filled cells keep the colours";

  Rig stick;
  TransferStickImage(stick.channel, stick.helpers, StickImageOf(98));
  EXPECT_EQ(stick.tc.screen.TextAt(15, 16, 50),
            "    Please do not disturb the keyboard or the VELK");
  EXPECT_EQ(stick.tc.screen.TextAt(29, 19, 25), std::string(25, '\xB2'));
}

TEST(Transfer, PacingOnVirtualTime) {
  struct Case {
    std::int16_t ledDelay;
    bool bios;
    // When the first state of the start byte and of image bytes 0 to 3 reached the keyboard.
    std::vector<std::int64_t> byteStartsMs;
    std::int64_t endMs;
  };
  // In the second case each state is preceded by 5 ms. The start byte begins at 50 + 5 = 55 and
  // byte 0 four states later at 75. A further 10 ms falls after bytes 0 and 2, giving 105, 125 and
  // 155. The last of byte 3's four states comes 15 ms later, at 170. Without a delay just the 50
  // and the two pauses of 10 remain.
  const Case cases[] = {
      {0, false, {50, 50, 60, 60, 70}, 70},
      {5, false, {55, 75, 105, 125, 155}, 170},
      // The pulse (7 for 10 ms, then 0) goes first; the start byte's 50 ms follow it.
      {0, true, {60, 60, 70, 70, 80}, 80},
  };
  for (const auto& c : cases) {
    Rig r;
    r.channel.LedDelay = c.ledDelay;
    r.channel.UseBiosLeds = c.bios;
    TransferStickImage(r.channel, r.helpers, StickImageOf(4));
    // The pulse is two states long and has to be skipped, or the steps of four would not land on
    // the first state of a byte.
    const std::size_t first = c.bios ? 2 : 0;
    std::vector<std::int64_t> starts;
    for (std::size_t i = first; i < r.watcher.at.size(); i += 4)
      starts.push_back(r.watcher.at[i] / 1000);
    EXPECT_EQ(starts, c.byteStartsMs) << c.ledDelay << c.bios;
    EXPECT_EQ(r.tc.clock.NowUs() / 1000, c.endMs) << c.ledDelay << c.bios;
    if (c.bios) {
      EXPECT_FALSE(r.watcher.boxDrawnAtWrite[0]) << "the pulse comes before the box";
      EXPECT_TRUE(r.watcher.boxDrawnAtWrite[2]);
    }
  }
}

// Compiled images take the same road in the round trips of the compilers' own tests; here the
// images are made by hand so the link is proved on its own.
TEST(TransferRoundTrip, SimulatedControllerDecodesWhatWasSent) {
  for (bool bios : {false, true}) {
    for (std::int16_t delay : {std::int16_t{0}, std::int16_t{5}}) {
      console::TestConsole tc;
      config::ToolConfig cfg;
      ToolUi helpers{tc.console, cfg};
      SimLink sim(tc.clock, tc.keys, BackspaceAnswer());
      // Both channels come from one simulator, which keeps a separate reception for each
      // controller. They can therefore be sent one after the other and compared at the end.
      auto stick = sim.NewChannel(Controller::Stick);
      auto throttle = sim.NewChannel(Controller::Throttle);
      stick->UseBiosLeds = throttle->UseBiosLeds = bios;
      stick->LedDelay = throttle->LedDelay = delay;
      const auto stickImage = StickImageOf(1000);
      const auto throttleImage = ThrottleImageOf(252);
      TransferStickImage(*stick, helpers, stickImage);
      stick->PulseLeds();
      TransferThrottleImage(*throttle, helpers, throttleImage, 252);
      const SimReception s = sim.LastReception(Controller::Stick);
      const SimReception t = sim.LastReception(Controller::Throttle);
      EXPECT_TRUE(s.ok()) << s.fault << bios << delay;
      EXPECT_EQ(s.image, stickImage);
      EXPECT_TRUE(t.ok()) << t.fault << bios << delay;
      // With 252 as the last index all 253 bytes are sent, so the whole image can be compared. The
      // copy gives both sides the same vector type.
      EXPECT_EQ(t.image, std::vector<std::uint8_t>(throttleImage.begin(), throttleImage.end()));
      EXPECT_EQ(sim.FaultLine(), "");
    }
  }
}

TEST(TransferRoundTrip, SimulatedControllerReportsABadImage) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> image;
    const char* fault;  // part of the fault line
  };
  auto wrongCheck = StickImageOf(98);
  // One flipped bit in byte 0 is enough to make the check fail.
  wrongCheck[0] ^= 0x01;
  auto badHeader = StickImageOf(98);
  // The length stands low byte first: 0x05 * 256 + 0xFF = 1535.
  badHeader[1] = 0xFF;
  badHeader[2] = 0x05;  // 1535 bytes: more than the stick holds
  auto shortImage = StickImageOf(98);
  // The header still announces 98 bytes, so the receiver can tell how many are lacking.
  shortImage.resize(60);
  const Case cases[] = {
      {"check byte", wrongCheck, "check byte"},
      {"header", badHeader, "impossible header"},
      {"too short", shortImage, "received 60 of 98 bytes"},
  };
  for (const auto& c : cases) {
    console::TestConsole tc;
    config::ToolConfig cfg;
    ToolUi helpers{tc.console, cfg};
    // A new simulator for each case, so that a fault line cannot come from the case before.
    SimLink sim(tc.clock, tc.keys);
    auto channel = sim.NewChannel(Controller::Stick);
    TransferStickImage(*channel, helpers, c.image);
    EXPECT_FALSE(sim.LastReception(Controller::Stick).ok()) << c.name;
    EXPECT_NE(sim.FaultLine().find(c.fault), std::string::npos)
        << c.name << ": " << sim.FaultLine();
  }
}

// The same image is sent twice with the channel's own default delay; the reception must be good
// exactly when the spacing is on.
TEST(TransferRoundTrip, KernelMergingCorruptsCloseWritesAndTheSpacingPreventsIt) {
  for (bool spaced : {false, true}) {
    console::TestConsole tc;
    config::ToolConfig cfg;
    ToolUi helpers{tc.console, cfg};
    SimLink sim(tc.clock, tc.keys, KernelModel(spaced));
    auto channel = sim.NewChannel(Controller::Throttle);
    TransferThrottleImage(*channel, helpers, ThrottleImageOf(124), 124);
    EXPECT_EQ(sim.LastReception(Controller::Throttle).ok(), spaced) << sim.FaultLine();
    if (!spaced) {
      EXPECT_NE(sim.FaultLine(), "");
    }
  }
}

}  // namespace
}  // namespace app
