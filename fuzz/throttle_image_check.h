#pragma once
// Reads a throttle image back by its layout alone and says what is wrong with it, so a fuzz
// target can hold every successful compile to the format the throttle parses.
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

// Empty when `image` (all 253 bytes) is a well-formed image of `fillIndex` bytes for a throttle
// whose last usable index is `last`; otherwise the first fault found.
std::string ThrottleImageFault(std::span<const std::uint8_t, 253> image, int fillIndex, int last,
                               int gameType);

}  // namespace fuzz
