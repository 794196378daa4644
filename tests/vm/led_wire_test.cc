#include "tests/vm/led_wire.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vmbench {
namespace {

// The four states of a byte as the tools send them: Caps Lock on, off, on, off, with the bit
// pairs from the top.
void Send(std::vector<WireState>& wire, std::uint8_t b) {
  for (int pair = 3; pair >= 0; --pair) {
    const std::uint8_t caps = pair % 2 ? 4 : 0;
    wire.push_back({wire.size() * 0.065, static_cast<std::uint8_t>(caps | (b >> (2 * pair) & 3))});
  }
}

std::vector<WireState> Wire(std::initializer_list<std::uint8_t> lead,
                            std::initializer_list<std::uint8_t> bytes) {
  std::vector<WireState> wire;
  for (std::uint8_t s : lead) wire.push_back({wire.size() * 0.065, s});
  for (std::uint8_t b : bytes) Send(wire, b);
  return wire;
}

TEST(LedWire, ReadsQemuTraceLines) {
  std::istringstream in(
      "123@1700000000.250000:ps2_set_ledstate 0x55d0 ledstate 7\n"
      "noise\n"
      "123@1700000000.315000:ps2_set_ledstate 0x55d0 ledstate 2\n");
  const auto wire = ReadQemuTrace(in);
  ASSERT_EQ(wire.size(), 2u);
  EXPECT_EQ(wire[0].leds, 7);
  EXPECT_EQ(wire[1].leds, 2);
  EXPECT_NEAR(wire[1].atS - wire[0].atS, 0.065, 1e-6);
}

// With both keyboards, the display hears of the PS/2 keyboard's states too, each right after
// its own line; the USB keyboard's are the others, a repeat of the same state included.
TEST(LedWire, TellsTheUsbKeyboardsStatesFromThePs2Keyboards) {
  const std::string trace =
      "1@10.000:ps2_set_ledstate 0x55d0 ledstate 2\n"
      "1@10.001:vnc_key_guest_leds caps 0, num 1, scroll 0\n"
      "1@10.010:vnc_key_guest_leds caps 1, num 0, scroll 1\n"
      "1@10.020:vnc_key_guest_leds caps 1, num 0, scroll 1\n"
      "1@10.030:ps2_set_ledstate 0x55d0 ledstate 4\n"
      "1@10.031:vnc_key_guest_leds caps 1, num 0, scroll 0\n"
      "1@10.040:vnc_key_guest_leds caps 0, num 1, scroll 0\n";
  std::istringstream usbIn(trace), ps2In(trace);
  const auto usb = ReadQemuTrace(usbIn, Keyboard::Usb);
  const auto ps2 = ReadQemuTrace(ps2In, Keyboard::Ps2);
  ASSERT_EQ(usb.size(), 3u);
  EXPECT_EQ(usb[0].leds, 5);
  EXPECT_EQ(usb[1].leds, 5);
  EXPECT_EQ(usb[2].leds, 2);
  EXPECT_NEAR(usb[2].atS, 10.040, 1e-9);
  ASSERT_EQ(ps2.size(), 2u);
  EXPECT_EQ(ps2[1].leds, 4);
}

TEST(LedWire, DecodesByTheCapsLockRule) {
  struct Case {
    const char* what;
    std::vector<WireState> wire;
    std::size_t extra, lost;
    int wrongByte;
  };
  auto withExtra = Wire({2}, {0xC1, 0x37, 0x00});
  // A state that keeps the old Caps Lock value between 0x37's first two states: ignored.
  withExtra.insert(withExtra.begin() + 6, WireState{0, 7});
  // 0x37 is 4, 3, 5, 3; the kernel merged its third state away: 4, 3, 3 reached the wire.
  auto merged = Wire({}, {0xC1, 0x37, 0x00});
  merged.erase(merged.begin() + 6);
  const Case cases[] = {
      {"clean, the user's Num Lock first", Wire({2}, {0xC1, 0x37, 0x00}), 0, 0, -1},
      {"the BIOS path's pulse before the start byte", Wire({7, 0}, {0xC1, 0x37, 0x00}), 0, 0, -1},
      {"an intermediate state", withExtra, 1, 0, -1},
      {"a state merged away", merged, 0, 2, 0},
  };
  for (const Case& c : cases) {
    const auto t = DecodeTransfers(c.wire, {{0x37, 0x00}});
    ASSERT_EQ(t.size(), 1u) << c.what;
    EXPECT_TRUE(t[0].found) << c.what;
    EXPECT_EQ(t[0].bytes, 3u) << c.what;
    EXPECT_EQ(t[0].ExtraStates(), c.extra) << c.what;
    EXPECT_EQ(t[0].lostStates, c.lost) << c.what;
    EXPECT_EQ(t[0].firstWrongByte, c.wrongByte) << c.what;
    EXPECT_EQ(t[0].Exact(), c.lost == 0 && c.wrongByte < 0) << c.what;
  }
}

TEST(LedWire, TwoTransfersInTurnAndAMissingOne) {
  const auto wire = Wire({2}, {0xC1, 0xAA, 0xC1, 0x01, 0x02});
  const auto t = DecodeTransfers(wire, {{0xAA}, {0x01, 0x02}, {0x03}});
  ASSERT_EQ(t.size(), 3u);
  EXPECT_TRUE(t[0].Exact());
  EXPECT_TRUE(t[1].Exact());
  EXPECT_EQ(t[1].statesOnWire, 12u);
  EXPECT_NEAR(t[1].seconds, 11 * 0.065, 1e-6);
  EXPECT_FALSE(t[2].found);
}

}  // namespace
}  // namespace vmbench
