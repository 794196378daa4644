#pragma once
// k7rload --dump IMAGE: a stick image written back as a stick program (key names, no macros)
// whose compile gives the same image, with REM lines for the header and for each block's index
// and bytes.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/dump_program.h"

namespace stick {

// The image as a program, not yet checked by compiling it. Entries hold what no source writes
// (a damaged header, a byte that is no key or command, a block that breaks its form) as faults.
app::DumpProgram DecodeStickImage(const std::vector<std::uint8_t>& image);

// Decodes, checks the program by compiling it, and writes it to `out`. Returns empty, or what
// the image holds that no source writes (the first fault and how many there are).
std::string DumpStickImage(const std::vector<std::uint8_t>& image, std::ostream& out);

// "S1" for block 28, "JSX" for 89: the keyword that stands for the block.
std::string BlockName(int block);

}  // namespace stick
