/*
 * Draws the transfer box and moves its progress bar. The two free functions build a TransferBox
 * for their controller and hand it to the ledlink transfer of the same name, which calls back into
 * it. Opened has to come before the first CellFilled, since it draws the empty bar and sets the
 * column where filling starts.
 */
#include "app/transfer_box.h"

#include <string>

namespace app {
namespace {

constexpr int kBarRow = 19;
constexpr int kFirstCellColumn = 29;
constexpr int kTextColumn = 15;

const std::string kHeading = "             FILE TRANSFER IN PROGRESS";
const std::string kStickLine1 = "    Please do not disturb the keyboard or the VELK";
const std::string kThrottleLine1 = "Please do not disturb the keyboard or the Sarvek ZRK";
const std::string kLine2 = "         while the file is being transferred.";

// The text before the bar is 14 characters long, so from column 15 the first cell falls on column
// 29, which kFirstCellColumn must match. The 25 cells end at column 53 and "<" follows at 54.
std::string BarText() {
  return "       START >" +
         std::string(ledlink::kProgressCells, static_cast<char>(console::cp437::kLightShade)) +
         "< FINISH";
}

}  // namespace

void TransferBox::Opened() {
  const config::ToolConfig& cfg = helpers_.cfg();
  console::Screen& screen = helpers_.screen();
  helpers_.RaisedBox(8, 14, 73, 20, cfg.MessageFrameInk, cfg.MessagePaper);
  const std::uint8_t message = ToolUi::Attr(cfg.Message());
  screen.WriteAt(kTextColumn, 15, ToolUi::Attr(cfg.MessageTitle()), kHeading);
  screen.WriteAt(kTextColumn, 16, message,
                 controller_ == ledlink::Controller::Stick ? kStickLine1 : kThrottleLine1);
  screen.WriteAt(kTextColumn, 17, message, kLine2);
  screen.WriteAt(kTextColumn, kBarRow, message, BarText());
  column_ = kFirstCellColumn;
}

// Passes no attribute, so the cell keeps the message colours Opened gave it. The column is not
// checked against the end of the bar: the caller must report at most 25 cells.
void TransferBox::CellFilled() {
  helpers_.screen().PlainWriteAt(column_++, kBarRow,
                                 std::string(1, static_cast<char>(console::cp437::kDarkShade)));
}

void TransferStickImage(ledlink::LedChannel& channel, ToolUi& helpers,
                        std::span<const std::uint8_t> image) {
  TransferBox box(helpers, ledlink::Controller::Stick);
  ledlink::TransferStickImage(channel, box, image);
}

void TransferThrottleImage(ledlink::LedChannel& channel, ToolUi& helpers,
                           std::span<const std::uint8_t, 253> image, int throttleImageLast) {
  TransferBox box(helpers, ledlink::Controller::Throttle);
  ledlink::TransferThrottleImage(channel, box, image, throttleImageLast);
}

}  // namespace app
