#include "link/kernel/kernel_link.h"

#include <algorithm>

#include "console/interrupt.h"
#include "link/quiet_sleep.h"

namespace ledlink {

struct KernelLink::ChannelParts : public LedSink {
  explicit ChannelParts(KernelLink& l) : link(l), keyboard(*this) {}
  void ShowLeds(std::uint8_t state, LedPath path) override {
    link.Write(state, path, channel ? channel->LedDelay : 0);
  }
  KernelLink& link;
  KeyboardModel keyboard;
  LedChannel* channel = nullptr;
};

KernelLink::KernelLink(std::unique_ptr<KernelLedDevice> device, console::Clock& clock,
                       console::KeySource& terminalKeys,
                       std::unique_ptr<InterruptCounter> keyboardAcks)
    : device_(std::move(device)),
      clock_(clock),
      keys_(terminalKeys),
      tracker_(*device_),
      acked_(clock, tracker_, std::move(keyboardAcks)),
      spacer_(clock, acked_) {}

KernelLink::~KernelLink() {
  try {
    RestoreNow(true);
  } catch (...) {
    // Nothing more can be done for LEDs whose device has gone.
  }
  device_->Grab(false);
}

std::unique_ptr<LedChannel> KernelLink::NewChannel(Controller) {
  channels_.push_back(std::make_unique<ChannelParts>(*this));
  ChannelParts& parts = *channels_.back();
  auto channel = std::make_unique<LedChannel>(clock_, parts.keyboard, parts.keyboard);
  parts.channel = channel.get();
  channel->SetTransferObserver(this);
  return channel;
}

void KernelLink::SaveOnce() {
  if (saved_) return;
  saved_ = device_->Save();
  tracker_.shown = saved_->leds;
}

void KernelLink::TransferBegins() {
  SaveOnce();
  device_->Grab(true);
}

void KernelLink::TransferEnds(bool unwinding) {
  RestoreNow(unwinding);
  device_->Grab(false);
}

void KernelLink::Write(std::uint8_t state, LedPath path, std::int16_t ledDelayMs) {
  SaveOnce();
  state &= 7;
  const std::int64_t spacing = device_->WholeFrames() ? kKernelSpacingUs : kSplitFrameSpacingUs;
  spacer_.SetSpacingUs(std::max<std::int64_t>(spacing, std::int64_t{ledDelayMs} * 1000));
  // The input core drops an event that changes nothing; the other Caps Lock phase first makes
  // the first state of a transfer a change the controller sees.
  if (state == tracker_.shown) spacer_.ShowLeds(state ^ kCapsLock, path);
  changed_ = true;
  spacer_.ShowLeds(state, path);
}

void KernelLink::RestoreNow(bool unwinding) {
  if (!saved_ || !changed_) return;
  WaitOutLastGap(spacer_, clock_, unwinding);
  // The transfer's last state must reach the keyboard before the user's LEDs replace it.
  try {
    acked_.AwaitLast();
  } catch (const console::Interrupted&) {
    if (!unwinding) throw;
  }
  changed_ = false;
  device_->Restore(*saved_);
  acked_.Forget();
  spacer_.NoteWriteEnd();
  tracker_.shown = saved_->leds;
}

}  // namespace ledlink
