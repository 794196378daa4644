#pragma once
// svqload --dump IMAGE [--memory 128|256]: a throttle image (the bytes after the start byte)
// written back as a throttle program (key names, no macros) whose compile gives the same image,
// with REM lines for the header, the key table and each row's index and bytes.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/dump_program.h"

namespace throttle {

// The image as a program, not yet checked by compiling it; `imageLast` is 124 or 252.
app::DumpProgram DecodeThrottleImage(const std::vector<std::uint8_t>& image, int imageLast);

// `imageLast`: 124 or 252 when --memory named the throttle; without it the length tells.
// Decodes, checks the program by compiling it for that memory and writes it to `out`. Returns
// empty, or what is wrong with the image or what it holds that no source writes.
std::string DumpThrottleImage(const std::vector<std::uint8_t>& image, std::optional<int> imageLast,
                              std::ostream& out);

// "HM", "W1", "MT": the keyword of control row `control` (1..18).
std::string ControlName(int control);

}  // namespace throttle
