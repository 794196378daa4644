#pragma once
// svqload --dump IMAGE [--memory 128|256]: a throttle image (the bytes after the start byte)
// shown as the throttle reads it.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace throttle {

// `imageLast`: 124 or 252 when --memory named the throttle; without it the length tells.
// Returns empty, or what is wrong with the image (length, layout, check byte).
std::string DumpThrottleImage(const std::vector<std::uint8_t>& image, std::optional<int> imageLast,
                              std::ostream& out);

// "HM", "W1", "MT": the keyword of control row `control` (1..18).
std::string ControlName(int control);

}  // namespace throttle
