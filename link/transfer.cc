#include "link/transfer.h"

namespace ledlink {
namespace {

// Runs `body` as one transfer, telling a kernel backend when it begins and ends, on every way
// out. The end puts the user's LEDs back: the transfer's last state stands its `LedDelay`
// first, as every state before it did, and so does that one before the channel's next write. An end
// that fails is reported only when nothing else is: the error already on its way out is the one the
// user must see.
template <typename Body>
void AsOneTransfer(LedChannel& channel, Body body) {
  TransferObserver* const observer = channel.transferObserver();
  if (observer) observer->TransferBegins();
  try {
    body();
    if (observer) channel.HoldLastState();
  } catch (...) {
    if (observer) {
      try {
        channel.HoldLastState();
      } catch (...) {
        // A signal: the clock will not sleep, and the LEDs go back at once.
      }
      try {
        observer->TransferEnds(true);
      } catch (...) {
      }
      channel.NoteWriteEnd();
    }
    throw;
  }
  if (observer) {
    observer->TransferEnds(false);
    channel.NoteWriteEnd();
  }
}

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
  AsOneTransfer(channel, [&] {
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
  });
}

void TransferThrottleImage(LedChannel& channel, TransferProgress& progress,
                           std::span<const std::uint8_t, 253> image, int throttleImageLast) {
  AsOneTransfer(channel, [&] {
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
  });
}

}  // namespace ledlink
