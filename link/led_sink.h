#pragma once
// Where LED states go once they have left the keyboard controller or the BIOS: the simulated
// controller's eyes, or a kernel LED device.
#include <cstdint>

namespace ledlink {

enum class LedPath { Kbc, Bios };

class LedSink {
 public:
  virtual ~LedSink() = default;
  virtual void ShowLeds(std::uint8_t state, LedPath path) = 0;
};

}  // namespace ledlink
