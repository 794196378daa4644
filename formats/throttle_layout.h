#pragma once
// The throttle's memory as the tools and the compiler share it: the last image index the
// memory size allows (124 on the 128-byte throttle, 252 on the 256-byte one), and whether the
// first download answer has fixed it yet.
namespace formats {

inline constexpr int kThrottleImageLast128 = 124;
inline constexpr int kThrottleImageLast256 = 252;

struct ThrottleSize {
  int ThrottleImageLast = kThrottleImageLast128;
  bool ThrottleSizeOpen = true;
};

}  // namespace formats
