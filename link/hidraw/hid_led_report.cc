#include "link/hidraw/hid_led_report.h"

#include <linux/input.h>

#include <algorithm>
#include <map>

#include "link/led_channel.h"

namespace ledlink {
namespace {

constexpr std::uint16_t kLedPage = 0x08;
// Usage ranges wider than this are not LED lists; they are kept as padding.
constexpr std::uint32_t kMaxUsageRange = 256;

struct Globals {
  std::uint32_t usagePage = 0;
  std::uint32_t reportSize = 0;
  std::uint32_t reportCount = 0;
  std::uint8_t reportId = 0;
};

// One output report as the items so far describe it.
struct OutputReport {
  std::size_t bits = 0;
  std::vector<HidLedField> leds;
};

// LED page usages and the input LED codes the kernel gives them.
struct LedCode {
  std::uint16_t usage;
  int code;
};
constexpr LedCode kLedCodes[] = {
    {kHidLedNumLock, LED_NUML},
    {kHidLedCapsLock, LED_CAPSL},
    {kHidLedScrollLock, LED_SCROLLL},
    {0x04, LED_COMPOSE},
    {0x05, LED_KANA},
    {0x27, LED_SLEEP},
    {0x4c, LED_SUSPEND},
    {0x09, LED_MUTE},
    {0x4b, LED_MISC},
    {0x19, LED_MAIL},
    {0x4d, LED_CHARGING},
};

bool HasLockLeds(const OutputReport& r) {
  const auto has = [&](std::uint16_t usage) {
    return std::any_of(r.leds.begin(), r.leds.end(),
                       [&](const HidLedField& f) { return f.usage == usage; });
  };
  return has(kHidLedNumLock) && has(kHidLedCapsLock) && has(kHidLedScrollLock);
}

}  // namespace

std::optional<HidLedReport> FindLedOutputReport(std::span<const std::uint8_t> d) {
  Globals g;
  std::vector<Globals> stack;
  std::vector<std::uint32_t> usages;  // the local usages of the next main item, page included
  std::uint32_t usageMin = 0;
  bool haveUsageMin = false;
  std::map<std::uint8_t, OutputReport> outputs;
  std::vector<std::uint8_t> order;  // report IDs in the order their output fields came
  bool numbered = false;

  std::size_t i = 0;
  while (i < d.size()) {
    const std::uint8_t prefix = d[i++];
    if (prefix == 0xFE) {  // a long item: its size, its tag, its data; nothing of ours
      if (i + 2 > d.size()) return std::nullopt;
      i += 2 + d[i];
      continue;
    }
    const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (i + size > d.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t b = 0; b < size; ++b) value |= std::uint32_t{d[i + b]} << (8 * b);
    i += size;
    const int type = (prefix >> 2) & 3;
    const int tag = prefix >> 4;
    // A usage of one or two bytes is on the current page; a four-byte one names its page.
    const auto fullUsage = [&] { return size == 4 ? value : (g.usagePage << 16) | value; };

    if (type == 1) {  // global
      switch (tag) {
        case 0x0:
          g.usagePage = value & 0xFFFF;
          break;
        case 0x7:
          g.reportSize = value;
          break;
        case 0x8:
          g.reportId = static_cast<std::uint8_t>(value);
          numbered = true;
          break;
        case 0x9:
          g.reportCount = value;
          break;
        case 0xA:
          stack.push_back(g);
          break;
        case 0xB:
          if (!stack.empty()) {
            g = stack.back();
            stack.pop_back();
          }
          break;
        default:
          break;
      }
      continue;
    }
    if (type == 2) {  // local
      if (tag == 0x0) usages.push_back(fullUsage());
      if (tag == 0x1) {
        usageMin = fullUsage();
        haveUsageMin = true;
      }
      if (tag == 0x2 && haveUsageMin && fullUsage() >= usageMin &&
          fullUsage() - usageMin < kMaxUsageRange) {
        for (std::uint32_t u = usageMin; u <= fullUsage(); ++u) usages.push_back(u);
        haveUsageMin = false;
      }
      continue;
    }
    if (type != 0) return std::nullopt;  // the reserved item type
    if (tag == 0x9) {                    // Output
      if (g.reportCount > 4096 || g.reportSize > 32) return std::nullopt;
      OutputReport& r = outputs[g.reportId];
      if (std::find(order.begin(), order.end(), g.reportId) == order.end())
        order.push_back(g.reportId);
      const bool constant = value & 1;
      const bool variable = value & 2;
      for (std::uint32_t f = 0; f < g.reportCount; ++f) {
        if (!constant && variable && !usages.empty()) {
          const std::uint32_t u = usages[std::min<std::size_t>(f, usages.size() - 1)];
          if ((u >> 16) == kLedPage && g.reportSize >= 1)
            r.leds.push_back({static_cast<std::uint16_t>(u & 0xFFFF), r.bits});
        }
        r.bits += g.reportSize;
      }
    }
    // Every main item ends the locals that came before it.
    usages.clear();
    haveUsageMin = false;
  }

  for (const std::uint8_t id : order) {
    const OutputReport& r = outputs[id];
    if (!HasLockLeds(r)) continue;
    HidLedReport found;
    found.reportId = numbered ? id : 0;
    found.dataBytes = (r.bits + 7) / 8;
    if (found.dataBytes > kMaxLedReportBytes || r.leds.size() > kMaxLedFields) return std::nullopt;
    std::copy(r.leds.begin(), r.leds.end(), found.leds.begin());
    found.ledCount = r.leds.size();
    return found;
  }
  return std::nullopt;
}

std::size_t FillLedReport(const HidLedReport& report, std::uint8_t state, std::uint32_t kernelLeds,
                          std::uint8_t (&out)[kMaxLedReportBytes + 1]) noexcept {
  const std::size_t len = 1 + std::min(report.dataBytes, kMaxLedReportBytes);
  std::fill(out, out + len, std::uint8_t{0});
  out[0] = report.reportId;
  for (const HidLedField& f : report.Leds()) {
    bool on = false;
    if (f.usage == kHidLedNumLock)
      on = state & kNumLock;
    else if (f.usage == kHidLedCapsLock)
      on = state & kCapsLock;
    else if (f.usage == kHidLedScrollLock)
      on = state & kScrollLock;
    else
      for (const LedCode& c : kLedCodes)
        if (c.usage == f.usage) on = (kernelLeds >> c.code) & 1;
    if (on && 1 + f.bit / 8 < len)
      out[1 + f.bit / 8] |= static_cast<std::uint8_t>(1u << (f.bit % 8));
  }
  return len;
}

std::vector<std::uint8_t> BuildLedReport(const HidLedReport& report, std::uint8_t state,
                                         std::uint32_t kernelLeds) {
  std::uint8_t out[kMaxLedReportBytes + 1];
  const std::size_t len = FillLedReport(report, state, kernelLeds, out);
  return {out, out + len};
}

}  // namespace ledlink
