#pragma once
// Reads a stick image back by its layout alone and says what is wrong with it, so a fuzz
// target can hold every successful compile to the format the stick parses.
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

// Empty when `image` is a well-formed stick image; otherwise the first fault found.
std::string StickImageFault(std::span<const std::uint8_t> image);

}  // namespace fuzz
