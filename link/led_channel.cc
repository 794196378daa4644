#include "link/led_channel.h"

#include <algorithm>
#include <string>

#include "link/link_error.h"

namespace ledlink {
namespace {

// Polls the status port this many times before it starts watching the clock, so a healthy
// keyboard controller costs no clock reads and a silent one still ends on virtual time too.
constexpr int kFreePolls = 1000;
constexpr std::int64_t kBackOffUs = 1000;
// A wake-up at most this late is taken back from the next wait: a loaded machine wakes a
// sleeper tens of milliseconds late now and then. Only the lateness is taken back, never the
// time the caller spent between two waits (LED writes that wait for the keyboard's answers), so
// every pause still follows the work before it in full.
constexpr std::int64_t kLatenessAbsorbedUs = 100'000;

constexpr std::uint8_t kBiosAllLocks = 0x70;

class InterruptsOff {
 public:
  explicit InterruptsOff(KeyboardControllerPort& kbc) : kbc_(kbc) { kbc_.DisableInterrupts(); }
  ~InterruptsOff() { kbc_.EnableInterrupts(); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  KeyboardControllerPort& kbc_;
};

}  // namespace

void LedChannel::Delay(std::int64_t ms) {
  if (ms <= 0) return;
  const std::int64_t now = clock_.NowUs();
  const std::int64_t late = lateUs_ <= kLatenessAbsorbedUs ? lateUs_ : 0;
  deadlineUs_ = now - late + ms * 1000;
  clock_.SleepUntilUs(deadlineUs_);
  lateUs_ = std::max<std::int64_t>(0, clock_.NowUs() - deadlineUs_);
}

LedChannel::~LedChannel() {
  try {
    HoldLastState();
  } catch (...) {
    // A signal on its way out: the link restores at once.
  }
}

void LedChannel::KeepLeastGap() {
  if (LedDelay > 0 && haveWrite_) {
    const std::int64_t earliest = lastWriteEndUs_ + std::int64_t{LedDelay} * 1000;
    if (clock_.NowUs() < earliest) clock_.SleepUntilUs(earliest);
  }
}

// The state has reached the keyboard only once the write returns (the keyboard acknowledged
// the LED byte, the BIOS check ran), so the gap runs from here.
void LedChannel::NoteWriteEnd() {
  lastWriteEndUs_ = clock_.NowUs();
  haveWrite_ = true;
}

void LedChannel::HoldLastState() { KeepLeastGap(); }

void LedChannel::SendLinkByte(std::uint8_t b) {
  for (std::uint8_t state : FrameByte(b)) {
    if (LedDelay != 0) Delay(LedDelay);
    WriteLeds(state);
  }
}

void LedChannel::WriteLeds(std::uint8_t state) {
  const std::uint8_t s = state & 7;
  KeepLeastGap();
  if (!UseBiosLeds) {
    WriteThroughController(s);
  } else {
    bios_.WriteFlags(static_cast<std::uint8_t>(s << 4));
    bios_.Poll();
  }
  NoteWriteEnd();
}

void LedChannel::PulseLeds() {
  if (!UseBiosLeds) return;
  KeepLeastGap();
  bios_.WriteFlags(kBiosAllLocks);
  bios_.Poll();
  NoteWriteEnd();
  Delay(10);
  KeepLeastGap();
  bios_.WriteFlags(0);
  bios_.Poll();
  NoteWriteEnd();
}

void LedChannel::WaitStatus(std::uint8_t bit, bool set, const char* what) {
  std::int64_t startUs = -1;
  for (int polls = 0;; ++polls) {
    if (((kbc_.ReadStatus() & bit) != 0) == set) return;
    if (polls < kFreePolls) continue;
    const std::int64_t now = clock_.NowUs();
    if (startUs < 0) startUs = now;
    if (now - startUs >= kControllerTimeoutUs)
      throw LinkError(std::string("The keyboard controller did not answer within 1 s (") + what +
                      "); check the keyboard cable and the controller.");
    clock_.SleepUntilUs(now + kBackOffUs);
  }
}

// A key pressed at this moment is lost: the keyboard's answers must not be taken for it.
void LedChannel::Drain() {
  std::int64_t startUs = -1;
  for (int reads = 0; kbc_.ReadStatus() & kStatusOutputFull; ++reads) {
    kbc_.ReadData();
    if (reads < kFreePolls) continue;
    const std::int64_t now = clock_.NowUs();
    if (startUs < 0) startUs = now;
    if (now - startUs >= kControllerTimeoutUs)
      throw LinkError(
          "The keyboard controller did not answer within 1 s (its output buffer never empties); "
          "check the keyboard cable and the controller.");
    clock_.SleepUntilUs(now + kBackOffUs);
  }
}

void LedChannel::WriteThroughController(std::uint8_t state) {
  InterruptsOff off(kbc_);
  Drain();
  WaitStatus(kStatusInputFull, false, "it does not take the set-LEDs command");
  kbc_.WriteData(kSetLedsCommand);
  WaitStatus(kStatusOutputFull, true, "no acknowledgement of the set-LEDs command");
  kbc_.ReadData();
  WaitStatus(kStatusInputFull, false, "it does not take the LED state");
  kbc_.WriteData(state);
  WaitStatus(kStatusOutputFull, true, "no acknowledgement of the LED state");
  kbc_.ReadData();
}

}  // namespace ledlink
