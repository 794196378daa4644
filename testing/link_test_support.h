#pragma once
// Shared pieces of the link tests: a sink that records what reached the keyboard, and images
// with a valid header and check byte.
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "console/ports.h"
#include "link/led_sink.h"

namespace test_support {

using ledlink::LedPath;
using ledlink::LedSink;

struct SeenLed {
  std::int64_t atUs;
  std::uint8_t state;
  LedPath path;
};

class RecordingSink : public LedSink {
 public:
  explicit RecordingSink(console::Clock& clock) : clock_(clock) {}
  void ShowLeds(std::uint8_t state, LedPath path) override {
    seen.push_back({clock_.NowUs(), state, path});
  }
  std::vector<std::uint8_t> States() const {
    std::vector<std::uint8_t> s;
    for (const auto& e : seen) s.push_back(e.state);
    return s;
  }
  std::vector<SeenLed> seen;

 private:
  console::Clock& clock_;
};

// A stick image of n bytes (n >= 3): header bytes 1 and 2 and the check byte as the compiler
// writes them, the rest a pattern that uses every bit pair.
inline std::vector<std::uint8_t> StickImageOf(int n) {
  std::vector<std::uint8_t> img(static_cast<std::size_t>(n));
  for (int i = 3; i < n; ++i)
    img[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 11);
  const int body = n - 3;
  img[1] = static_cast<std::uint8_t>(body % 256);
  img[2] = static_cast<std::uint8_t>(body / 256 + (img[1] != 0 ? 1 : 0));
  img[0] = static_cast<std::uint8_t>(std::accumulate(img.begin() + 3, img.end(), 0u) & 0xFF);
  return img;
}

// A 253-byte throttle buffer whose bytes 0..last form a valid image.
inline std::array<std::uint8_t, 253> ThrottleImageOf(int last) {
  std::array<std::uint8_t, 253> img{};
  for (int i = 1; i <= last; ++i)
    img[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 53 + 7);
  img[0] = static_cast<std::uint8_t>(std::accumulate(img.begin() + 1, img.begin() + last + 1, 0u) &
                                     0xFF);
  return img;
}

}  // namespace test_support
