#pragma once
// k7rload --dump IMAGE: a stick image shown as the stick reads it.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace stick {

// Writes the header, the options and every defined block with its keys to `out`. Returns
// empty, or what is wrong with the image (length, page byte, block layout, check byte).
std::string DumpStickImage(const std::vector<std::uint8_t>& image, std::ostream& out);

// "S1" for block 28, "JSX" for 89: the keyword that stands for the block.
std::string BlockName(int block);

}  // namespace stick
