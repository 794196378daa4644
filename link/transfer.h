#pragma once
// Sending a compiled image: the "FILE TRANSFER IN PROGRESS" box with its 25-cell bar, the start
// byte 0xC1 and the image, paced by fixed waits. The box stays on screen; the caller dims it.
// A LinkError from the channel (a silent keyboard controller, a vanished LED device) and
// console::Interrupted (Ctrl-C, SIGTERM, SIGHUP) pass through to the caller.
#include <cstdint>
#include <span>

#include "console/helpers.h"
#include "link/led_channel.h"

namespace ledlink {

inline constexpr std::uint8_t kStartByte = 0xC1;

// The bytes 0 to FillIndex - 1 of the stick image.
void TransferStickImage(LedChannel& channel, console::ConsoleHelpers& helpers,
                        std::span<const std::uint8_t> image);

// Bytes 0 to throttleImageLast (124 or 252) of the throttle image.
void TransferThrottleImage(LedChannel& channel, console::ConsoleHelpers& helpers,
                           std::span<const std::uint8_t, 253> image, int throttleImageLast);

}  // namespace ledlink
