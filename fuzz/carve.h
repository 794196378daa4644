#pragma once
// One fuzz input carved into the files of one compile: a source, up to two macro files and a
// last part whose meaning the target chooses. Parts are separated by NUL bytes, which no
// programming file holds, so a plain source file is itself a valid input. A macro part starts
// with its file's base name on a line of its own.
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct MacroPart {
  std::string baseName;  // letters, digits and "_", at most 8 characters, never empty
  std::string_view text;
};

struct CarvedInput {
  std::string_view source;
  std::vector<MacroPart> macros;  // at most two
  std::string_view extra;         // empty when the input has fewer than four parts
};

CarvedInput Carve(std::string_view data);

// The number of physical lines a text reader finds in `text` (LF, CR LF and a CR alone each
// end a line; a last line without a line end counts).
long PhysicalLines(std::string_view text);

}  // namespace fuzz
