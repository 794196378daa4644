#pragma once
// The set-LEDs exchange on a raw PS/2 keyboard line (/dev/serio_rawN): 0xED, the keyboard's
// acknowledgement 0xFA, the state, 0xFA again. 0xFE asks for the byte once more; silence past
// the keyboard's timeout is a failed write. Bytes that are neither (the scan codes of keys
// typed meanwhile) are dropped, as the original's drain did.
#include <cstdint>
#include <string>

#include "console/ports.h"
#include "platform/unique_fd.h"

namespace ledlink {

inline constexpr std::uint8_t kKeyboardResend = 0xFE;

struct WireTiming {
  // A keyboard answers a byte within 20 ms; the rest is room for a busy machine.
  std::int64_t ackTimeoutUs = 50'000;
  // Resends of one byte the keyboard may ask for before the write counts as failed.
  int maxResends = 3;
  // Bytes other than an answer that one wait drops before it gives up on the keyboard.
  int maxStrayBytes = 64;
};

struct WireStats {
  long writes = 0;          // LED states acknowledged
  std::int64_t wireUs = 0;  // time from each 0xED to the state's acknowledgement, summed
  std::int64_t maxWriteUs = 0;
  long resends = 0;
  long strayBytes = 0;
};

class RawKeyboard {
 public:
  // Takes an open descriptor of the raw device (or a test's stand-in); `port` names it in
  // messages. The acknowledgement timeouts and the times in the stats are on `clock`, the
  // link's: the line itself is waited on with poll(2) until the clock's deadline.
  RawKeyboard(platform::UniqueFd fd, std::string port, console::Clock& clock,
              WireTiming timing = {});
  RawKeyboard(const RawKeyboard&) = delete;
  RawKeyboard& operator=(const RawKeyboard&) = delete;

  // Sets the LEDs; throws LinkError when the keyboard does not acknowledge. Returns the
  // microseconds the exchange took.
  std::int64_t SetLeds(std::uint8_t state);

  const WireStats& stats() const { return stats_; }

 private:
  void Drain();
  void Send(std::uint8_t byte, const char* what);
  // 0xFA, 0xFE, or -1 for silence until the deadline.
  int AwaitAnswer(std::int64_t deadlineUs, const char* what);

  platform::UniqueFd fd_;
  std::string port_;
  console::Clock& clock_;
  WireTiming timing_;
  WireStats stats_;
};

}  // namespace ledlink
