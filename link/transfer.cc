#include "link/transfer.h"

#include <exception>

namespace ledlink {
namespace {

// Tells a kernel backend when the transfer begins and ends, on every way out.
class TransferScope {
 public:
  explicit TransferScope(LedChannel& channel)
      : observer_(channel.transferObserver()), exceptions_(std::uncaught_exceptions()) {
    if (observer_) observer_->TransferBegins();
  }
  ~TransferScope() noexcept(false) {
    if (!observer_) return;
    const bool unwinding = std::uncaught_exceptions() > exceptions_;
    if (!unwinding) {
      observer_->TransferEnds(false);
      return;
    }
    try {
      observer_->TransferEnds(true);
    } catch (...) {
      // The error already on its way out is the one the user must see.
    }
  }
  TransferScope(const TransferScope&) = delete;
  TransferScope& operator=(const TransferScope&) = delete;

 private:
  TransferObserver* observer_;
  int exceptions_;
};

void Opening(LedChannel& channel, TransferProgress& progress) {
  channel.PulseLeds();
  progress.Opened();
  channel.Delay(50);
  channel.SendLinkByte(kStartByte);
}

// The controller needs a pause after every second byte to store what it received.
void SendImageByte(LedChannel& channel, std::uint8_t b, std::size_t index) {
  channel.SendLinkByte(b);
  if (index % 2 == 0) channel.Delay(10);
}

}  // namespace

void TransferStickImage(LedChannel& channel, TransferProgress& progress,
                        std::span<const std::uint8_t> image) {
  TransferScope scope(channel);
  Opening(channel, progress);
  const long n = static_cast<long>(image.size());
  long a = n;
  for (long i = 0; i < n; ++i) {
    SendImageByte(channel, image[static_cast<std::size_t>(i)], static_cast<std::size_t>(i));
    a -= kProgressCells;
    if (a < 0) {
      a += n - 1;
      progress.CellFilled();
    }
  }
}

void TransferThrottleImage(LedChannel& channel, TransferProgress& progress,
                           std::span<const std::uint8_t, 253> image, int throttleImageLast) {
  TransferScope scope(channel);
  Opening(channel, progress);
  const int m = throttleImageLast;
  int c = 0;
  for (int i = 0; i <= m && i < static_cast<int>(image.size()); ++i) {
    SendImageByte(channel, image[static_cast<std::size_t>(i)], static_cast<std::size_t>(i));
    ++c;
    if ((c == 5 && m == 124) || c == 10) {
      c = 0;
      progress.CellFilled();
    }
  }
}

}  // namespace ledlink
