#pragma once
// The "FILE TRANSFER IN PROGRESS" box with its 25-cell bar, drawn as the transfer reports its
// progress. The box stays on screen; the download steps dim it.
#include <cstdint>
#include <span>

#include "app/tool_ui.h"
#include "link/led_channel.h"
#include "link/link.h"
#include "link/transfer.h"

namespace app {

class TransferBox : public ledlink::TransferProgress {
 public:
  TransferBox(ToolUi& helpers, ledlink::Controller controller)
      : helpers_(helpers), controller_(controller) {}
  void Opened() override;
  void CellFilled() override;

 private:
  ToolUi& helpers_;
  ledlink::Controller controller_;
  int column_ = 0;
};

void TransferStickImage(ledlink::LedChannel& channel, ToolUi& helpers,
                        std::span<const std::uint8_t> image);
void TransferThrottleImage(ledlink::LedChannel& channel, ToolUi& helpers,
                           std::span<const std::uint8_t, 253> image, int throttleImageLast);

}  // namespace app
