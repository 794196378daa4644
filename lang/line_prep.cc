#include "lang/line_prep.h"

#include <exception>
#include <vector>

#include "lang/source_position.h"

#include "platform/dos_files.h"
#include "platform/short_string.h"

namespace lang {

using platform::IsBlank;

std::string StripRem(const std::string& text) {
  const std::string t = platform::Join(text, " ");
  const auto found = platform::UpperCase(t).find("REM");
  if (found == std::string::npos) return t;
  const std::size_t p = found + 1;  // counted from 1
  if (p == 1) {
    if (t.size() >= 4 && IsBlank(t[3])) return "";
    return t;
  }
  if (p + 3 <= t.size() && IsBlank(t[p - 2]) && IsBlank(t[p + 2])) return t.substr(0, p - 1);
  return t;
}

namespace {

// The one preparation of a line; with kColumns, `columns` receives the 1-based column in
// `text` of each character written (a template, so the lexers' path pays nothing for it).
template <bool kColumns>
std::string Prepare(const std::string& text, Brackets brackets, std::vector<int>* columns) {
  const std::string stripped = StripRem(text);
  const std::string t = platform::TrimLeft(stripped);
  const int lead = static_cast<int>(stripped.size() - t.size());
  std::string out;
  bool separated = false;
  auto put = [&](char c, std::size_t i) {
    out += c;
    if constexpr (kColumns) columns->push_back(lead + static_cast<int>(i) + 1);
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '\t') c = ' ';
    if (c == ' ') {
      if (!separated) {
        put(' ', i);
        separated = true;
      }
    } else if (brackets == Brackets::Mark && (c == '(' || c == ')' || c == '{' || c == '}')) {
      if (!separated && !out.empty()) put(' ', i);
      put('@', i);
      put(c, i);
      put(' ', i);
      separated = true;
    } else {
      put(c, i);
      separated = false;
    }
  }
  std::string prepared = platform::Short(platform::TrimRight(out));
  if constexpr (kColumns) columns->resize(prepared.size());
  return prepared;
}

}  // namespace

std::string NormaliseLine(const std::string& text, Brackets brackets) {
  return Prepare<false>(text, brackets, nullptr);
}

std::vector<int> NormalisedColumns(const std::string& rawLine, Brackets brackets) {
  std::vector<int> columns;
  Prepare<true>(rawLine, brackets, &columns);
  return columns;
}

std::optional<std::string> ReadLineOf(const std::string& path, long number) {
  if (path.empty() || number <= 0) return std::nullopt;
  try {
    platform::TextFileReader file(path);
    std::string line;
    for (long n = 1; file.ReadLine(line); ++n)
      if (n == number) return line;
  } catch (const std::exception&) {
    // A place is a help to a message: a file that cannot be read again goes without it.
  }
  return std::nullopt;
}

int ColumnAt(const std::string& rawLine, Brackets brackets, long offset) {
  const auto columns = NormalisedColumns(rawLine, brackets);
  if (offset >= 0 && static_cast<std::size_t>(offset) < columns.size())
    return columns[static_cast<std::size_t>(offset)];
  return columns.empty() ? 1 : columns.back() + 1;
}

}  // namespace lang
