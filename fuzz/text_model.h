#pragma once
// What a DOS text reader must make of a file's bytes, written independently of the reader:
// LF, CR LF and a CR alone each end a line; a last line without a line end counts; only the
// first 255 characters of a line are kept.
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::vector<std::string> ExpectedLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const auto end = bytes.find_first_of("\r\n");
    std::string_view line = end == std::string_view::npos ? bytes : bytes.substr(0, end);
    std::size_t used = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end != std::string_view::npos && bytes[end] == '\r' && end + 1 < bytes.size() &&
        bytes[end + 1] == '\n')
      ++used;
    bytes.remove_prefix(used);
    lines.emplace_back(line.substr(0, 255));
  }
  return lines;
}

}  // namespace fuzz
