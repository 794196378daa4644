#include "link/kernel/kernel_spacing.h"

#include "link/led_channel.h"

namespace ledlink {

void AtkbdMergeModel::RunDue(bool all) {
  if (!dueUs_) return;
  if (!all && clock_.NowUs() < *dueUs_) return;
  dueUs_.reset();
  if (midFrame_) ++intermediate;
  frameUnsent_ = midFrame_;
  keyboard_.ShowLeds(leds_, path_);
}

void AtkbdMergeModel::Event(std::uint8_t bit, bool on) {
  leds_ = static_cast<std::uint8_t>(on ? leds_ | bit : leds_ & ~bit);
  const std::int64_t now = clock_.NowUs();
  const std::int64_t j = Jiffies(now);
  const bool soon = lastEventJiffies_ && j <= *lastEventJiffies_ + DeferralJiffies();
  lastEventJiffies_ = j;
  if (dueUs_) return;  // queued already: it sends whatever the LEDs are then
  // A writer that lets the work in between its events has it run at once, mid-frame; the
  // latency counts where the work waits its turn (after the writer, or after the timer).
  if (!soon && midFrameNext_ && !timing_.wholeFrames) {
    dueUs_ = now;
    return;
  }
  const std::int64_t tickUs = 1'000'000 / timing_.hz;
  dueUs_ = (soon ? (j + DeferralJiffies()) * tickUs : now) + timing_.workLatencyUs;
}

void AtkbdMergeModel::ShowLeds(std::uint8_t state, LedPath path) {
  RunDue();
  if (frameUnsent_) ++merged;
  path_ = path;
  state &= 7;
  // The order the kernel applies them in: Scroll, Num, then Caps Lock.
  const std::uint8_t changed = state ^ leds_;
  const std::uint8_t order[] = {kScrollLock, kNumLock, kCapsLock};
  int left = 0;
  for (std::uint8_t bit : order) left += (changed & bit) ? 1 : 0;
  if (left == 0) return;
  frameUnsent_ = true;
  for (std::uint8_t bit : order) {
    if (!(changed & bit)) continue;
    midFrameNext_ = --left > 0;
    Event(bit, state & bit);
    midFrame_ = midFrameNext_;
    if (!timing_.wholeFrames && midFrame_) RunDue();
  }
  midFrame_ = false;
  RunDue();
}

void SpacedLedSink::ShowLeds(std::uint8_t state, LedPath path) {
  if (lastEndUs_) clock_.SleepUntilUs(*lastEndUs_ + spacingUs_);
  device_.ShowLeds(state, path);
  lastEndUs_ = clock_.NowUs();
}

}  // namespace ledlink
