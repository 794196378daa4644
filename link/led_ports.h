#pragma once
// The two ways the LED channel reaches the keyboard: the keyboard controller's ports, and the
// BIOS keyboard flag byte with its keystroke check. Behind each stands a model (the simulated
// controller's keyboard, or a kernel LED device that stands in for the keyboard).
#include <cstdint>

namespace ledlink {

inline constexpr std::uint8_t kStatusOutputFull = 0x01;  // a byte waits at the data port
inline constexpr std::uint8_t kStatusInputFull = 0x02;   // the controller has not taken our byte
inline constexpr std::uint8_t kSetLedsCommand = 0xED;
inline constexpr std::uint8_t kKeyboardAck = 0xFA;

class KeyboardControllerPort {
 public:
  virtual ~KeyboardControllerPort() = default;
  virtual std::uint8_t ReadStatus() = 0;  // port 0x64
  virtual std::uint8_t ReadData() = 0;    // port 0x60
  virtual void WriteData(std::uint8_t byte) = 0;
  virtual void DisableInterrupts() = 0;
  virtual void EnableInterrupts() = 0;
};

class BiosKeyboardPort {
 public:
  virtual ~BiosKeyboardPort() = default;
  // Stores the flag byte at 0040:0017; the lock LEDs are bits 4 (Scroll), 5 (Num), 6 (Caps).
  virtual void WriteFlags(std::uint8_t flags) = 0;
  // The keystroke check, which also brings the LEDs in line with the flag byte.
  virtual void Poll() = 0;
};

}  // namespace ledlink
