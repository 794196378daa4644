/*
 * Models a driver that merges LED requests coming close together, and spaces writes so that they
 * stay apart.
 */
#include "link/kernel_spacing.h"

namespace ledlink {

void AtkbdMergeModel::RunDue(bool all) {
  if (!pendingAtUs_) return;
  if (!all && clock_.NowUs() < *pendingAtUs_) return;
  pendingAtUs_.reset();
  pendingUnsent_ = false;
  keyboard_.ShowLeds(wanted_, path_);
}

void AtkbdMergeModel::ShowLeds(std::uint8_t state, LedPath path) {
  // Work already due must go out first, or the new state would replace it and count it as merged.
  RunDue();
  const std::int64_t now = clock_.NowUs();
  // Requests at 0, 30 and 40 ms: the first is sent at once, the second is due at 80, the third
  // overtakes it.
  const bool soon = lastRequestUs_ && now - *lastRequestUs_ <= kKernelMergeWindowUs;
  lastRequestUs_ = now;
  if (pendingUnsent_) ++merged;
  wanted_ = state;
  path_ = path;
  pendingUnsent_ = true;
  if (pendingAtUs_) return;  // already queued: it will send whatever is wanted then
  pendingAtUs_ = soon ? now + kKernelMergeWindowUs : now;
  RunDue();
}

void SpacedLedSink::ShowLeds(std::uint8_t state, LedPath path) {
  if (lastEndUs_) clock_.SleepUntilUs(*lastEndUs_ + spacingUs_);
  device_.ShowLeds(state, path);
  lastEndUs_ = clock_.NowUs();
}

}  // namespace ledlink
