#pragma once
// The keyboard's LED output report, as its HID report descriptor lays it out: which report ID
// it has and at which bits Num, Caps and Scroll Lock (and any other LEDs) sit. A report for a
// state is built from it with the other LEDs as the kernel holds them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ledlink {

// Usages of the LED usage page (0x08) the kernel maps to input LEDs.
inline constexpr std::uint16_t kHidLedNumLock = 0x01;
inline constexpr std::uint16_t kHidLedCapsLock = 0x02;
inline constexpr std::uint16_t kHidLedScrollLock = 0x03;

struct HidLedField {
  std::uint16_t usage = 0;  // on the LED page
  std::size_t bit = 0;      // from the first bit after the report ID
};

// Fixed sizes, so the guardian can build a report after its fork without allocating.
inline constexpr std::size_t kMaxLedReportBytes = 64;
inline constexpr std::size_t kMaxLedFields = 32;

struct HidLedReport {
  std::uint8_t reportId = 0;  // 0: the device numbers no reports
  std::size_t dataBytes = 0;  // the report without its ID, at most kMaxLedReportBytes
  std::size_t ledCount = 0;
  std::array<HidLedField, kMaxLedFields> leds{};
  std::span<const HidLedField> Leds() const { return {leds.data(), ledCount}; }
};

// The first output report holding Num, Caps and Scroll Lock; nothing when the descriptor has
// none (or cannot be read as a descriptor, or the report is larger than we build).
std::optional<HidLedReport> FindLedOutputReport(std::span<const std::uint8_t> descriptor);

// The bytes of one write to a hidraw node: the report ID (0 without IDs), then the report with
// the lock LEDs of `state` (bit 0 Scroll, 1 Num, 2 Caps) and every other LED as `kernelLeds`
// (EVIOCGLED bits: LED_NUML 0, LED_CAPSL 1, ...) has it.
std::vector<std::uint8_t> BuildLedReport(const HidLedReport& report, std::uint8_t state,
                                         std::uint32_t kernelLeds);
// The same into `out`, without allocating; returns the length.
std::size_t FillLedReport(const HidLedReport& report, std::uint8_t state, std::uint32_t kernelLeds,
                          std::uint8_t (&out)[kMaxLedReportBytes + 1]) noexcept;

}  // namespace ledlink
