#pragma once
// One LED channel: a byte becomes four LED states (two data bits and Caps Lock as the phase),
// written through the keyboard controller or through the BIOS flag byte. One instance per tool
// side; the run flow sets `UseBiosLeds` and `LedDelay` once before the first transfer.
#include <array>
#include <cstdint>

#include "console/ports.h"
#include "link/led_ports.h"

namespace ledlink {

// LED state bits in the order of the keyboard's set-LEDs byte.
inline constexpr std::uint8_t kScrollLock = 0x01;
inline constexpr std::uint8_t kNumLock = 0x02;
inline constexpr std::uint8_t kCapsLock = 0x04;

// The four states of one byte, most significant bit pair first, Caps Lock on in the first and
// third.
constexpr std::array<std::uint8_t, 4> FrameByte(std::uint8_t b) {
  return {static_cast<std::uint8_t>(kCapsLock | ((b >> 6) & 3)),
          static_cast<std::uint8_t>((b >> 4) & 3),
          static_cast<std::uint8_t>(kCapsLock | ((b >> 2) & 3)), static_cast<std::uint8_t>(b & 3)};
}

// Told when a transfer begins and ends, so a kernel backend can take the keyboard for the
// transfer only and give the user's LEDs back afterwards.
class TransferObserver {
 public:
  virtual ~TransferObserver() = default;
  virtual void TransferBegins() = 0;
  // Also called while unwinding; may throw only when `unwinding` is false.
  virtual void TransferEnds(bool unwinding) = 0;
};

class LedChannel {
 public:
  // A keyboard controller that stays silent this long ends the run with a LinkError.
  static constexpr std::int64_t kControllerTimeoutUs = 1'000'000;

  LedChannel(console::Clock& clock, KeyboardControllerPort& kbc, BiosKeyboardPort& bios)
      : clock_(clock), kbc_(kbc), bios_(bios) {}
  // The link outlives its channels and puts the user's LEDs back when it goes: the channel's
  // last state (the BIOS path's closing pulse) gets its `LedDelay` first.
  virtual ~LedChannel();
  LedChannel(const LedChannel&) = delete;
  LedChannel& operator=(const LedChannel&) = delete;

  bool UseBiosLeds = false;
  std::int16_t LedDelay = 0;

  // Only the low three bits reach the LEDs. Throws LinkError when the keyboard controller
  // stops answering or the LED device fails. `LedDelay` is also the least time from the end of
  // one write (when its state has reached the keyboard) to the start of the next, whatever the
  // time line's catch-up after a late wake-up would allow: it is there for hardware that needs
  // slower LEDs, and a write whose second byte is late must not shorten the next state's gap.
  void WriteLeds(std::uint8_t state);
  // The four states of b, each after the `LedDelay` wait; no wait after the fourth.
  void SendLinkByte(std::uint8_t b);
  // BIOS path: all three locks for 10 ms (or `LedDelay`, when longer), then none. Nothing on
  // the keyboard-controller path.
  void PulseLeds();

  // Waits `ms` from now, less the lateness of the previous wake-up, so the small lateness of
  // every wake-up does not add up over a transfer of thousands of waits, while the time spent
  // between two waits (LED writes the keyboard must answer) never shortens a pause. The
  // transfers pace themselves with it too.
  void Delay(std::int64_t ms);

  // Waits until the last state written has stood `LedDelay`: the link's own next state (the
  // user's LEDs put back) keeps the same least gap as the channel's writes. Called at the end
  // of every transfer and when the channel goes. While a signal unwinds the stack the clock
  // refuses to sleep; the wait is given up then.
  void HoldLastState();
  // The link has just written a state of its own (the user's LEDs at a transfer's end): the
  // channel's next write keeps its gap from that one too.
  void NoteWriteEnd();

  console::Clock& clock() { return clock_; }

  void SetTransferObserver(TransferObserver* observer) { observer_ = observer; }
  TransferObserver* transferObserver() const { return observer_; }

 private:
  void WriteThroughController(std::uint8_t state);
  void KeepLeastGap();
  void Drain();
  void WaitStatus(std::uint8_t bit, bool set, const char* what);

  console::Clock& clock_;
  KeyboardControllerPort& kbc_;
  BiosKeyboardPort& bios_;
  TransferObserver* observer_ = nullptr;
  std::int64_t deadlineUs_ = 0;
  std::int64_t lateUs_ = 0;  // how late the previous wait woke up
  std::int64_t lastWriteEndUs_ = 0;
  bool haveWrite_ = false;
};

}  // namespace ledlink
