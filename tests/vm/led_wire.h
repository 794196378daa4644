#pragma once
// What a controller in the keyboard cable makes of the LED bytes the keyboard received: it
// latches the two data bits each time Caps Lock changes, four latches a byte, the most
// significant pair first, and waits for the start byte 0xC1.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace vmbench {

struct WireState {
  double atS = 0;  // host time of the set-LEDs byte
  std::uint8_t leds = 0;
};

// Whose LED states: the emulated PS/2 keyboard's (ps2_set_ledstate lines, "PID@SEC.USEC:
// ps2_set_ledstate 0x... ledstate N"), or the USB keyboard's. QEMU tells its displays of every
// keyboard's LED state (vnc_key_guest_leds, "caps C, num N, scroll S"); the PS/2 keyboard's
// own come right after its ps2_set_ledstate line, so those are not the USB keyboard's.
enum class Keyboard { Ps2, Usb };
std::vector<WireState> ReadQemuTrace(std::istream& in, Keyboard which = Keyboard::Ps2);

struct Transfer {
  bool found = false;            // a start byte was seen
  std::size_t statesOnWire = 0;  // set-LEDs bytes from the start byte's first to the last state
  std::size_t lostStates = 0;    // expected states that never latched (or latched wrong)
  int firstWrongByte = -1;       // image index, -1 when every byte arrived
  std::uint8_t got = 0, sent = 0;
  double seconds = 0;      // from the start byte's first state to the last state
  double longestGapS = 0;  // the longest time between two states in that span
  std::size_t bytes = 0;   // the start byte and the image
  std::size_t ExtraStates() const {
    return statesOnWire > 4 * bytes ? statesOnWire - 4 * bytes : 0;
  }
  bool Exact() const { return found && lostStates == 0 && firstWrongByte < 0; }
};

// Finds each image in turn, after the previous one, behind its start byte.
std::vector<Transfer> DecodeTransfers(const std::vector<WireState>& wire,
                                      const std::vector<std::vector<std::uint8_t>>& images);

}  // namespace vmbench
