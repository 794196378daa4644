#pragma once
// The keyboard controller with the keyboard behind it, and the BIOS flag byte with its
// keystroke check, as far as the LED channel sees them. Every LED state the keyboard takes goes
// on to a sink. The faults a real controller can show are switches for tests.
#include <cstdint>
#include <deque>

#include "link/led_ports.h"
#include "link/led_sink.h"

namespace ledlink {

class KeyboardModel : public KeyboardControllerPort, public BiosKeyboardPort {
 public:
  // `leds` are the lock LEDs the keyboard shows at the start; the BIOS flag byte agrees with them.
  explicit KeyboardModel(LedSink& sink, std::uint8_t leds = 0)
      : sink_(sink),
        leds_(leds & 7),
        biosLeds_(leds & 7),
        flags_(static_cast<std::uint8_t>((leds & 7) << 4)) {}

  // A key pressed now: its scan code waits in the output buffer.
  void PressKey(std::uint8_t scanCode) { out_.push_back({scanCode, false}); }

  // Faults.
  bool acknowledges = true;  // false: the keyboard never answers a byte
  int inputBusyPolls = 0;    // status bit 1 stays set for this many status reads per write
  bool outputStuck = false;  // the output buffer never empties

  // What happened.
  int acksReadByChannel = 0;    // acknowledgements read with interrupts disabled
  int bytesTakenByHandler = 0;  // bytes the system's keyboard handler took (interrupts on)
  int scanCodesDrained = 0;     // scan codes the channel read and threw away
  int ledCommands = 0;          // LED states that reached the keyboard
  bool interruptsEnabled = true;
  std::uint8_t leds() const { return leds_; }
  std::uint8_t flags() const { return flags_; }
  void SetFlags(std::uint8_t flags) { flags_ = flags; }

  std::uint8_t ReadStatus() override;
  std::uint8_t ReadData() override;
  void WriteData(std::uint8_t byte) override;
  void DisableInterrupts() override { interruptsEnabled = false; }
  void EnableInterrupts() override;

  void WriteFlags(std::uint8_t flags) override { flags_ = flags; }
  void Poll() override;

 private:
  struct Byte {
    std::uint8_t value;
    bool ack;
  };
  void Answer();

  LedSink& sink_;
  std::deque<Byte> out_;
  int busyLeft_ = 0;
  bool ledByteNext_ = false;
  std::uint8_t leds_;
  std::uint8_t biosLeds_;  // what the BIOS last sent to the keyboard
  std::uint8_t flags_;
};

}  // namespace ledlink
