#pragma once
// The check byte both controllers verify: the low byte of the sum of the bytes it covers (the
// stick's body after its three header bytes, the throttle's bytes after the check byte).
#include <cstdint>
#include <numeric>
#include <span>

namespace formats {

inline std::uint8_t CheckByte(std::span<const std::uint8_t> covered) {
  return static_cast<std::uint8_t>(std::accumulate(covered.begin(), covered.end(), 0u) & 0xFF);
}

// Where the check byte's sum starts: the stick's body follows its check byte and two length
// bytes; the throttle's bytes follow its check byte.
inline constexpr std::size_t kStickBodyStart = 3;
inline constexpr std::size_t kThrottleBodyStart = 1;

}  // namespace formats
