/*
 * Plays the receiving controller: it watches LED states and rebuilds the image bytes they carry.
 * SeeLeds hands a state to Hunt until the start pattern appears, then to Receive, which packs four
 * states into a byte for ByteReceived. That settles the expected length and checks the finished
 * image. Finish records the outcome in the newest reception, and hunting resumes.
 */
#include "link/sim/sim_controller.h"

#include <cstdio>

#include "formats/check_byte.h"
#include "formats/stick_layout.h"
#include "link/led_channel.h"
#include "link/transfer.h"

namespace ledlink {
namespace {

constexpr std::array<std::uint8_t, 4> kStartStates = FrameByte(kStartByte);

std::string Hex(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
  return buf;
}

}  // namespace

void SimController::SeeLeds(std::uint8_t state) {
  state &= 7;
  if (receiving_) {
    Receive(state);
    return;
  }
  Hunt(state);
}

void SimController::TransferEnds() {
  receiving_ = false;
  // 0xFF cannot equal a state masked to three bits, so a new start needs four fresh states. A
  // reception cut off here stays in the list without a call to onFinished_.
  window_ = {0xFF, 0xFF, 0xFF, 0xFF};
}

void SimController::Hunt(std::uint8_t state) {
  window_ = {window_[1], window_[2], window_[3], state};
  if (window_ != kStartStates) return;
  window_ = {0xFF, 0xFF, 0xFF, 0xFF};
  receiving_ = true;
  statesInByte_ = 0;
  partial_ = 0;
  SimReception r;
  // A throttle's length follows from its memory setting; a stick's is known only once its header
  // has arrived.
  if (which_ == Controller::Throttle) r.expected = throttleMemory_ == 256 ? 253 : 125;
  receptions_.push_back(std::move(r));
}

void SimController::Receive(std::uint8_t state) {
  const bool capsWanted = statesInByte_ % 2 == 0;
  if (((state & kCapsLock) != 0) != capsWanted) {
    Finish("broken phase in image byte " + std::to_string(receptions_.back().image.size()) +
           " (LED state " + std::to_string(state) + " after " + std::to_string(statesInByte_) +
           " of its states)");
    return;
  }
  // Two bits per state, high pair first: pairs 2, 3, 1, 0 build 2, 11, 45 and finally 180, which
  // is 0xB4.
  partial_ = static_cast<std::uint8_t>((partial_ << 2) | (state & 3));
  if (++statesInByte_ < 4) return;
  const std::uint8_t b = partial_;
  statesInByte_ = 0;
  partial_ = 0;
  ByteReceived(b);
}

void SimController::ByteReceived(std::uint8_t b) {
  SimReception& r = receptions_.back();
  r.image.push_back(b);
  if (which_ == Controller::Stick && r.image.size() == 3) {
    const std::uint8_t low = r.image[formats::kStickLengthLowAt];
    const std::uint8_t pages = r.image[formats::kStickPagesAt];
    const int n = formats::StickImageLengthFrom(low, pages);
    if (n < 0 || n > static_cast<int>(formats::kStickImageLargest)) {
      Finish("impossible header: bytes 1 and 2 are " + Hex(low) + " " + Hex(pages));
      return;
    }
    r.expected = static_cast<std::size_t>(n);
  }
  if (r.expected == 0 || r.image.size() < r.expected) return;
  // Set before the sum is checked, so a full-length image with a bad check byte is complete and
  // still carries a fault.
  r.complete = true;
  const unsigned sum = formats::CheckByte(std::span<const std::uint8_t>(r.image).subspan(
      which_ == Controller::Stick ? formats::kStickBodyStart : formats::kThrottleBodyStart));
  if (sum != r.image[0]) {
    Finish("check byte " + Hex(r.image[0]) + " but the bytes sum to " + Hex(sum));
    return;
  }
  Finish("");
}

// An empty fault means success.
void SimController::Finish(std::string fault) {
  receiving_ = false;
  SimReception& r = receptions_.back();
  r.fault = std::move(fault);
  if (onFinished_) onFinished_(r);
}

}  // namespace ledlink
