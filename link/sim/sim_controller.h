#pragma once
// The simulated controller's receiver: it watches the LED states that reach the keyboard and
// nothing else, finds the start byte, reads four states a byte with Caps Lock as the phase,
// learns the image length (the stick from its header, the throttle from its memory size) and
// checks the check byte.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/link.h"
#include "link/sim/sim_link.h"

namespace ledlink {

class SimController {
 public:
  // `throttleMemory` is 128 or 256 bytes; the stick ignores it.
  SimController(Controller which, int throttleMemory)
      : which_(which), throttleMemory_(throttleMemory) {}

  void SeeLeds(std::uint8_t state);
  // The tool began a transfer; one that never brings a start byte is a fault too.
  void TransferBegins() { ++transfers_; }
  // The tool ended its transfer: an image still open stays cut short, so the LED states that
  // follow (the user's LEDs put back) are never read as its bytes.
  void TransferEnds();
  int transfers() const { return transfers_; }

  Controller which() const { return which_; }
  const std::vector<SimReception>& receptions() const { return receptions_; }
  // Called with each reception as it completes, good or faulty.
  void SetOnFinished(std::function<void(const SimReception&)> f) { onFinished_ = std::move(f); }

 private:
  void Hunt(std::uint8_t state);
  void Receive(std::uint8_t state);
  void ByteReceived(std::uint8_t b);
  void Finish(std::string fault);

  Controller which_;
  int throttleMemory_;
  std::array<std::uint8_t, 4> window_{0xFF, 0xFF, 0xFF, 0xFF};
  bool receiving_ = false;
  int statesInByte_ = 0;
  std::uint8_t partial_ = 0;
  std::vector<SimReception> receptions_;
  int transfers_ = 0;
  std::function<void(const SimReception&)> onFinished_;
};

}  // namespace ledlink
