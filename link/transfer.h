#pragma once
// Sending a compiled image: the start byte 0xC1 and the image, paced by fixed waits. The link
// draws nothing: it tells a TransferProgress when the box is due and when each of the bar's 25
// cells fills, by each controller's own rule. A LinkError from the channel (a silent keyboard
// controller, a vanished LED device) and console::Interrupted (Ctrl-C, SIGTERM, SIGHUP) pass
// through to the caller.
#include <cstdint>
#include <span>

#include "link/led_channel.h"

namespace ledlink {

inline constexpr std::uint8_t kStartByte = 0xC1;
inline constexpr int kProgressCells = 25;

class TransferProgress {
 public:
  virtual ~TransferProgress() = default;
  // After the opening pulse, before the start byte.
  virtual void Opened() {}
  // The next cell of the bar is due.
  virtual void CellFilled() {}
};

// For transfers nobody watches (tests, benchmarks).
inline TransferProgress& NoProgress() {
  static TransferProgress none;
  return none;
}

// The bytes 0 to FillIndex - 1 of the stick image.
void TransferStickImage(LedChannel& channel, TransferProgress& progress,
                        std::span<const std::uint8_t> image);

// Bytes 0 to throttleImageLast (124 or 252) of the throttle image.
void TransferThrottleImage(LedChannel& channel, TransferProgress& progress,
                           std::span<const std::uint8_t, 253> image, int throttleImageLast);

}  // namespace ledlink
