/*
 * Plays the keyboard's side of the LED handshake. Written bytes queue acknowledgements for
 * ReadData, and the byte after a set-LEDs command becomes the LED state sent to the sink.
 */
#include "link/keyboard_model.h"

namespace ledlink {

std::uint8_t KeyboardModel::ReadStatus() {
  std::uint8_t status = 0;
  if (!out_.empty() || outputStuck) status |= kStatusOutputFull;
  if (busyLeft_ > 0) {
    // Busy time counts down per status read, not by the clock.
    --busyLeft_;
    status |= kStatusInputFull;
  }
  return status;
}

std::uint8_t KeyboardModel::ReadData() {
  if (out_.empty()) return 0;
  const Byte b = out_.front();
  out_.pop_front();
  if (b.ack && !interruptsEnabled) ++acksReadByChannel;
  if (!b.ack) ++scanCodesDrained;
  return b.value;
}

void KeyboardModel::Answer() {
  if (acknowledges) out_.push_back({kKeyboardAck, true});
}

void KeyboardModel::WriteData(std::uint8_t byte) {
  busyLeft_ = inputBusyPolls;
  // Checked first, so 0xED sent as the state is data (LEDs 5), not a new command.
  if (ledByteNext_) {
    ledByteNext_ = false;
    leds_ = byte & 7;
    ++ledCommands;
    Answer();
    sink_.ShowLeds(leds_, LedPath::Kbc);
    return;
  }
  ledByteNext_ = byte == kSetLedsCommand;
  Answer();
}

void KeyboardModel::EnableInterrupts() {
  interruptsEnabled = true;
  // The system's keyboard handler runs and takes whatever waits at the data port.
  bytesTakenByHandler += static_cast<int>(out_.size());
  out_.clear();
}

void KeyboardModel::Poll() {
  const std::uint8_t want = (flags_ >> 4) & 7;
  // Compares with the last BIOS state only, so LEDs changed through WriteData go unnoticed here.
  if (want == biosLeds_) return;
  biosLeds_ = want;
  leds_ = want;
  ++ledCommands;
  sink_.ShowLeds(leds_, LedPath::Bios);
}

}  // namespace ledlink
