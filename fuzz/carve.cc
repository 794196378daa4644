/*
 * Cuts the input at its first three NUL bytes and makes macro file names from the parts' first
 * lines. The source, macro texts and extra part are views into the input, which must outlive them;
 * just the names are copies.
 */
#include "fuzz/carve.h"

namespace fuzz {
namespace {

// Drops other characters before counting to eight, so "a-b.c" becomes "abc"; with nothing left,
// part 1 is named "M1".
std::string SafeBaseName(std::string_view raw, int number) {
  std::string name;
  for (char c : raw) {
    if (name.size() == 8) break;
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (ok) name += c;
  }
  return name.empty() ? "M" + std::to_string(number) : name;
}

}  // namespace

CarvedInput Carve(std::string_view data) {
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    auto nul = data.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(data.substr(0, nul));
    data.remove_prefix(nul + 1);
  }
  // Takes the rest with any further NUL bytes in it, so parts[0] exists even for empty input.
  parts.push_back(data);

  CarvedInput in;
  in.source = parts[0];
  for (std::size_t i = 1; i < parts.size() && i <= 2; ++i) {
    std::string_view part = parts[i];
    auto eol = part.find('\n');
    std::string_view nameLine = eol == std::string_view::npos ? part : part.substr(0, eol);
    std::string_view text =
        eol == std::string_view::npos ? std::string_view() : part.substr(eol + 1);
    in.macros.push_back({SafeBaseName(nameLine, static_cast<int>(i)), text});
  }
  if (parts.size() == 4) in.extra = parts[3];
  return in;
}

long PhysicalLines(std::string_view text) {
  long lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++lines;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++lines;
  }
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++lines;
  return lines;
}

}  // namespace fuzz
