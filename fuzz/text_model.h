#pragma once
// What a DOS text reader must make of a file's bytes, written independently of the reader:
// LF ends a line and a CR right before it (or right before the end of the file) belongs to the
// line end; a last line without a line end counts; only the first 255 characters of a line are
// kept.
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::vector<std::string> ExpectedLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    auto lf = bytes.find('\n');
    std::string_view line = lf == std::string_view::npos ? bytes : bytes.substr(0, lf);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line.substr(0, 255));
  }
  return lines;
}

}  // namespace fuzz
