#include "link/hidraw/hid_led_report.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <optional>
#include <vector>

#include "link/led_channel.h"

namespace ledlink {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The boot keyboard's descriptor: modifiers and keys in, five LEDs (Num, Caps, Scroll,
// Compose, Kana) and three bits of padding out.
const Bytes kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

struct Field {
  std::uint16_t usage;
  std::size_t bit;
};
struct Case {
  const char* what;
  Bytes descriptor;
  std::optional<std::uint8_t> reportId;  // nothing: no LED report
  std::size_t dataBytes = 0;
  std::vector<Field> leds;
};

const Case kCases[] = {
    {"boot keyboard, no report IDs", kBootKeyboard, 0, 1, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}}},
    // A keyboard with a consumer-control report: the LEDs are in report 1, after a byte of
    // vendor output in report 2 that comes first.
    {"report IDs, another output report first",
     {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x06, 0x00, 0xFF, 0x09, 0x01, 0x75, 0x08,
      0x95, 0x01, 0x91, 0x02, 0xC0, 0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, 0x05, 0x08,
      0x19, 0x01, 0x29, 0x03, 0x75, 0x01, 0x95, 0x03, 0x91, 0x02, 0x95, 0x05, 0x91, 0x01, 0xC0},
     1,
     1,
     {{1, 0}, {2, 1}, {3, 2}}},
    // Padding first, then Scroll, Num and Caps named one by one.
    {"usages in another order, after padding",
     {0x05, 0x08, 0x75, 0x02, 0x95, 0x01, 0x91, 0x01, 0x09, 0x03, 0x09, 0x01, 0x09,
      0x02, 0x75, 0x01, 0x95, 0x03, 0x91, 0x02, 0x75, 0x03, 0x95, 0x01, 0x91, 0x01},
     0,
     1,
     {{3, 2}, {1, 3}, {2, 4}}},
    // Four-byte usages name their page; Push and Pop keep the globals around a feature item.
    {"extended usages, push and pop",
     {0x85, 0x05, 0x75, 0x01, 0x95, 0x03, 0xA4, 0x75, 0x08, 0x95, 0x02,
      0xB1, 0x02, 0xB4, 0x0B, 0x02, 0x00, 0x08, 0x00, 0x0B, 0x03, 0x00,
      0x08, 0x00, 0x0B, 0x01, 0x00, 0x08, 0x00, 0x91, 0x02},
     5,
     1,
     {{2, 0}, {3, 1}, {1, 2}}},
    // LEDs as an array, then a second LED report that is a variable: the second is taken.
    {"report 7 over an array-only report 6",
     {0x05, 0x08, 0x85, 0x06, 0x19, 0x01, 0x29, 0x03, 0x75, 0x02, 0x95,
      0x01, 0x91, 0x00, 0x85, 0x07, 0x75, 0x08, 0x95, 0x01, 0x91, 0x01,
      0x19, 0x01, 0x29, 0x03, 0x75, 0x01, 0x95, 0x03, 0x91, 0x02},
     7,
     2,
     {{1, 8}, {2, 9}, {3, 10}}},
    {"a mouse: no output report",
     {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03,
      0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0xC0},
     std::nullopt,
     0,
     {}},
    {"Num and Caps only",
     {0x05, 0x08, 0x19, 0x01, 0x29, 0x02, 0x75, 0x01, 0x95, 0x02, 0x91, 0x02},
     std::nullopt,
     0,
     {}},
    {"LED input report, not output",
     {0x05, 0x08, 0x19, 0x01, 0x29, 0x03, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02},
     std::nullopt,
     0,
     {}},
    {"cut off inside an item",
     Bytes(kBootKeyboard.begin(), kBootKeyboard.begin() + 37),
     std::nullopt,
     0,
     {}},
    {"empty", {}, std::nullopt, 0, {}},
};

TEST(HidLedReport, DescriptorTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto r = FindLedOutputReport(c.descriptor);
    ASSERT_EQ(r.has_value(), c.reportId.has_value());
    if (!r) continue;
    EXPECT_EQ(r->reportId, *c.reportId);
    EXPECT_EQ(r->dataBytes, c.dataBytes);
    ASSERT_EQ(r->ledCount, c.leds.size());
    for (std::size_t i = 0; i < c.leds.size(); ++i) {
      EXPECT_EQ(r->leds[i].usage, c.leds[i].usage) << i;
      EXPECT_EQ(r->leds[i].bit, c.leds[i].bit) << i;
    }
  }
}

TEST(HidLedReport, ReportsCarryTheStateAndTheKernelsOtherLeds) {
  const auto boot = FindLedOutputReport(kBootKeyboard);
  ASSERT_TRUE(boot);
  const std::uint32_t kana = 1u << LED_KANA;
  const std::uint32_t numAndCompose = 1u << LED_NUML | 1u << LED_COMPOSE;
  struct Want {
    std::uint8_t state;
    std::uint32_t kernel;
    Bytes bytes;
  };
  // Bits: Num 0, Caps 1, Scroll 2, Compose 3, Kana 4; the kernel's lock LEDs never count.
  const Want boots[] = {{0, 0, {0x00, 0x00}},
                        {kCapsLock | kNumLock, kana, {0x00, 0x13}},
                        {kScrollLock, numAndCompose, {0x00, 0x0C}},
                        {7, 0, {0x00, 0x07}}};
  for (const auto& w : boots) EXPECT_EQ(BuildLedReport(*boot, w.state, w.kernel), w.bytes);

  const auto reordered = FindLedOutputReport(kCases[2].descriptor);
  ASSERT_TRUE(reordered);
  EXPECT_EQ(BuildLedReport(*reordered, kScrollLock, 0), (Bytes{0x00, 0x04}));
  EXPECT_EQ(BuildLedReport(*reordered, kNumLock, 0), (Bytes{0x00, 0x08}));
  EXPECT_EQ(BuildLedReport(*reordered, kCapsLock, 0), (Bytes{0x00, 0x10}));
  const auto numbered = FindLedOutputReport(kCases[4].descriptor);
  ASSERT_TRUE(numbered);
  EXPECT_EQ(BuildLedReport(*numbered, kCapsLock | kScrollLock, 0), (Bytes{0x07, 0x00, 0x06}));
}

}  // namespace
}  // namespace ledlink
