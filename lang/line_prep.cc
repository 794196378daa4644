#include "lang/line_prep.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "lang/source_position.h"

#include "platform/dos_files.h"
#include "platform/short_string.h"

namespace lang {

using platform::IsBlank;

namespace {

constexpr std::size_t kMax = platform::kShortStringMax;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `text` and a blank, cut at 255 characters, into `t`; the length StripRem keeps of it. Only
// the first "REM" is looked at: a later one after a "REM" that is not a comment stays.
std::size_t JoinAndStrip(const std::string& text, char (&t)[kMax]) {
  std::size_t n = std::min(text.size(), kMax);
  text.copy(t, n);
  if (n < kMax) t[n++] = ' ';
  for (std::size_t i = 0; i + 3 <= n; ++i) {
    if (Upper(t[i]) != 'R' || Upper(t[i + 1]) != 'E' || Upper(t[i + 2]) != 'M') continue;
    if (i == 0) return n >= 4 && IsBlank(t[3]) ? 0 : n;
    return i + 4 <= n && IsBlank(t[i - 1]) && IsBlank(t[i + 3]) ? i : n;
  }
  return n;
}

}  // namespace

std::string StripRem(const std::string& text) {
  char t[kMax];
  return std::string(t, JoinAndStrip(text, t));
}

namespace {

// The one preparation of a line, in one pass over a copy on the stack; with kColumns,
// `columns` receives the 1-based column in `text` of each character written (a template, so
// the lexers' path pays nothing for it).
template <bool kColumns>
void Prepare(const std::string& text, Brackets brackets, std::vector<int>* columns,
             std::string& out) {
  char t[kMax];
  const std::size_t n = JoinAndStrip(text, t);
  std::size_t lead = 0;
  while (lead < n && IsBlank(t[lead])) ++lead;
  // A bracket becomes up to four characters; the line is built here and copied out once.
  char built[4 * kMax];
  std::size_t size = 0;
  bool separated = false;
  auto put = [&](char c, std::size_t i) {
    built[size++] = c;
    if constexpr (kColumns) columns->push_back(static_cast<int>(i) + 1);
  };
  for (std::size_t i = lead; i < n; ++i) {
    char c = t[i];
    if (c == '\t') c = ' ';
    if (c == ' ') {
      if (!separated) {
        put(' ', i);
        separated = true;
      }
    } else if (brackets == Brackets::Mark && (c == '(' || c == ')' || c == '{' || c == '}')) {
      if (!separated && size > 0) put(' ', i);
      put('@', i);
      put(c, i);
      put(' ', i);
      separated = true;
    } else {
      put(c, i);
      separated = false;
    }
  }
  while (size > 0 && built[size - 1] == ' ') --size;
  out.assign(built, std::min(size, kMax));
  if constexpr (kColumns) columns->resize(out.size());
}

}  // namespace

std::string NormaliseLine(const std::string& text, Brackets brackets) {
  std::string out;
  Prepare<false>(text, brackets, nullptr, out);
  return out;
}

void NormaliseLineInto(const std::string& text, Brackets brackets, std::string& out) {
  Prepare<false>(text, brackets, nullptr, out);
}

std::vector<int> NormalisedColumns(const std::string& rawLine, Brackets brackets) {
  std::vector<int> columns;
  std::string out;
  Prepare<true>(rawLine, brackets, &columns, out);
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
