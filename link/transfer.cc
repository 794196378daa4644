#include "link/transfer.h"

#include <exception>
#include <string>

namespace ledlink {
namespace {

constexpr int kBarRow = 19;
constexpr int kFirstCellColumn = 29;
constexpr int kTextColumn = 15;

const std::string kHeading = "             FILE TRANSFER IN PROGRESS";
const std::string kStickLine1 = "    Please do not disturb the keyboard or the VELK";
const std::string kThrottleLine1 = "Please do not disturb the keyboard or the Sarvek ZRK";
const std::string kLine2 = "         while the file is being transferred.";

std::string BarText() {
  return "       START >" + std::string(25, static_cast<char>(console::cp437::kLightShade)) +
         "< FINISH";
}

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

class ProgressBar {
 public:
  explicit ProgressBar(console::Screen& screen) : screen_(screen) {}
  void FillCell() {
    screen_.PlainWriteAt(column_++, kBarRow,
                         std::string(1, static_cast<char>(console::cp437::kDarkShade)));
  }

 private:
  console::Screen& screen_;
  int column_ = kFirstCellColumn;
};

void Opening(LedChannel& channel, console::ConsoleHelpers& helpers, const std::string& line1) {
  channel.PulseLeds();
  const config::ToolConfig& cfg = helpers.cfg();
  console::Screen& screen = helpers.screen();
  helpers.RaisedBox(8, 14, 73, 20, cfg.MessageFrameInk, cfg.MessagePaper);
  const std::uint8_t message = console::ConsoleHelpers::Attr(cfg.Message());
  screen.WriteAt(kTextColumn, 15, console::ConsoleHelpers::Attr(cfg.MessageTitle()), kHeading);
  screen.WriteAt(kTextColumn, 16, message, line1);
  screen.WriteAt(kTextColumn, 17, message, kLine2);
  screen.WriteAt(kTextColumn, kBarRow, message, BarText());
  channel.Delay(50);
  channel.SendLinkByte(kStartByte);
}

// The controller needs a pause after every second byte to store what it received.
void SendImageByte(LedChannel& channel, std::uint8_t b, std::size_t index) {
  channel.SendLinkByte(b);
  if (index % 2 == 0) channel.Delay(10);
}

}  // namespace

void TransferStickImage(LedChannel& channel, console::ConsoleHelpers& helpers,
                        std::span<const std::uint8_t> image) {
  TransferScope scope(channel);
  Opening(channel, helpers, kStickLine1);
  ProgressBar bar(helpers.screen());
  const long n = static_cast<long>(image.size());
  long a = n;
  for (long i = 0; i < n; ++i) {
    SendImageByte(channel, image[static_cast<std::size_t>(i)], static_cast<std::size_t>(i));
    a -= 25;
    if (a < 0) {
      a += n - 1;
      bar.FillCell();
    }
  }
}

void TransferThrottleImage(LedChannel& channel, console::ConsoleHelpers& helpers,
                           std::span<const std::uint8_t, 253> image, int throttleImageLast) {
  TransferScope scope(channel);
  Opening(channel, helpers, kThrottleLine1);
  ProgressBar bar(helpers.screen());
  const int m = throttleImageLast;
  int c = 0;
  for (int i = 0; i <= m && i < static_cast<int>(image.size()); ++i) {
    SendImageByte(channel, image[static_cast<std::size_t>(i)], static_cast<std::size_t>(i));
    ++c;
    if ((c == 5 && m == 124) || c == 10) {
      c = 0;
      bar.FillCell();
    }
  }
}

}  // namespace ledlink
