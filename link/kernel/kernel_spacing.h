#pragma once
// The kernel's AT keyboard driver and how we live with it.
//
// The driver gets one call per LED that changes. A call less than 50 ms (in jiffies, rounded
// up) after its previous call defers the set-LEDs work by those 50 ms; any other call queues
// it at once; while the work is queued, a call changes nothing but the LED bits. The work
// sends the LEDs as they are when it runs. So a frame reaches the keyboard whole when one run
// of the work sees all of its LEDs changed, and before the next frame begins.
//
// Our writers give the kernel a frame in one piece: the console's tasklet changes all LEDs
// before the work can run on its CPU, and the evdev backend writes a frame's events in one
// write() at real-time priority, so the work (queued on the writer's CPU) runs only after
// the last event. Spaced by more than the deferral at every HZ from 100 to 1000, every frame
// queues the work at once; a frame is lost only if the work starts later than the next
// frame, a whole spacing after it was queued (and where the keyboard's interrupts can be
// counted, the next frame waits for its acknowledgements: see keyboard_acks.h). A writer that
// cannot hold the work off (evdev without real-time priority) lets it run after a frame's
// first event and again, deferred, after the last one: its frames are spaced to cover the
// deferral as well.
#include <cstdint>
#include <optional>

#include "console/ports.h"
#include "link/led_sink.h"

namespace ledlink {

inline constexpr std::int64_t kKernelMergeWindowUs = 50'000;
// More than the deferral rounded up to a whole jiffy at HZ 100 (a gap of 60 ms is 6 jiffies
// there, one more than the 5 the deferral takes), so each frame queues the work at once.
inline constexpr std::int64_t kKernelSpacingUs = 65'000;
// For frames the kernel may see in two runs: the deferred run comes up to 52 ms (13 jiffies at
// HZ 250) after the frame; the spacing leaves it the same margin as an undeferred run.
inline constexpr std::int64_t kSplitFrameSpacingUs = 117'000;

struct AtkbdTiming {
  int hz = 250;
  // From the work's due time to the moment it reads the LEDs (a loaded machine, a slow VM).
  std::int64_t workLatencyUs = 0;
  // The writer gives the kernel each frame in one piece (console, evdev at real-time
  // priority); otherwise the work can run after every single LED change of a frame.
  bool wholeFrames = true;
};

// The driver's rule on any clock: LED states come in as frames and go out to `keyboard` as
// the work would send them.
class AtkbdMergeModel : public LedSink {
 public:
  AtkbdMergeModel(console::Clock& clock, LedSink& keyboard, AtkbdTiming timing = {})
      : clock_(clock), keyboard_(keyboard), timing_(timing) {}
  void ShowLeds(std::uint8_t state, LedPath path) override;
  // Runs the queued work if its time has come (or, with `all`, in any case).
  void RunDue(bool all = false);
  void SetTiming(AtkbdTiming t) { timing_ = t; }

  int merged = 0;        // frames whose state never reached the keyboard
  int intermediate = 0;  // states sent while a frame was only partly applied

 private:
  void Event(std::uint8_t bit, bool on);
  std::int64_t Jiffies(std::int64_t us) const { return us * timing_.hz / 1'000'000; }
  std::int64_t DeferralJiffies() const { return (50 * timing_.hz + 999) / 1000; }

  console::Clock& clock_;
  LedSink& keyboard_;
  AtkbdTiming timing_;
  std::uint8_t leds_ = 0;  // the input device's LED bits
  std::optional<std::int64_t> lastEventJiffies_;
  std::optional<std::int64_t> dueUs_;
  LedPath path_ = LedPath::Kbc;
  bool frameUnsent_ = false;
  bool midFrame_ = false;
  bool midFrameNext_ = false;  // more LEDs of the frame follow the current event
};

// Sleeps before a write until the spacing has passed since the end of the previous write
// (measured after the write returned, so a late wake-up never shortens the next gap).
class SpacedLedSink : public LedSink {
 public:
  SpacedLedSink(console::Clock& clock, LedSink& device, std::int64_t spacingUs = kKernelSpacingUs)
      : clock_(clock), device_(device), spacingUs_(spacingUs) {}
  void ShowLeds(std::uint8_t state, LedPath path) override;
  // A larger gap for the writes that follow (the channel's LedDelay, when above the spacing).
  void SetSpacingUs(std::int64_t us) { spacingUs_ = us; }
  std::int64_t spacingUs() const { return spacingUs_; }
  std::optional<std::int64_t> lastWriteEndUs() const { return lastEndUs_; }
  // A write made past this sink (the restore of the user's LEDs) counts for the spacing too.
  void NoteWriteEnd() { lastEndUs_ = clock_.NowUs(); }

 private:
  console::Clock& clock_;
  LedSink& device_;
  std::int64_t spacingUs_;
  std::optional<std::int64_t> lastEndUs_;
};

}  // namespace ledlink
