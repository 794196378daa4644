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

// What the preparation does with each character: most are copied as they are, so one table
// look-up decides.
enum CharClass : unsigned char { kPlain, kBlank, kBracket, kMaybeRem };

struct ClassTable {
  CharClass of[256];
};

constexpr ClassTable MakeClassTable(bool markBrackets) {
  ClassTable t{};
  t.of[static_cast<unsigned char>(' ')] = t.of[static_cast<unsigned char>('\t')] = kBlank;
  t.of[static_cast<unsigned char>('R')] = t.of[static_cast<unsigned char>('r')] = kMaybeRem;
  if (markBrackets) {
    for (char c : {'(', ')', '{', '}'}) t.of[static_cast<unsigned char>(c)] = kBracket;
  }
  return t;
}

constexpr ClassTable kMarkClasses = MakeClassTable(true);
constexpr ClassTable kKeepClasses = MakeClassTable(false);

// The line as StripRem sees it: its first 255 characters and, when shorter, one blank after.
struct JoinedView {
  const char* text;
  std::size_t size;    // of the characters of the line kept
  std::size_t joined;  // with the blank
  // The character at `i`, or 0 past the end.
  char At(std::size_t i) const { return i < size ? text[i] : i < joined ? ' ' : '\0'; }
};

// Whether the "REM" at `i` (the first one of the line) ends the line there. Only the first
// "REM" is looked at: a later one after a "REM" that is not a comment stays.
bool RemCutsAt(const JoinedView& t, std::size_t i) {
  if (i == 0) return t.joined >= 4 && IsBlank(t.At(3));
  return i + 4 <= t.joined && IsBlank(t.At(i - 1)) && IsBlank(t.At(i + 3));
}

bool IsRemAt(const JoinedView& t, std::size_t i) {
  return i + 3 <= t.joined && Upper(t.At(i)) == 'R' && Upper(t.At(i + 1)) == 'E' &&
         Upper(t.At(i + 2)) == 'M';
}

// The one preparation of a line, in one pass that finds the comment as it goes (everything
// before a comment is prepared the same whether the comment is there or not); with kColumns,
// `columns` receives the 1-based column in `text` of each character written (a template, so
// the lexers' path pays nothing for it).
template <bool kColumns>
std::size_t Prepare(const std::string& text, Brackets brackets, std::vector<int>* columns,
                    char* built) {
  const std::size_t m = std::min(text.size(), kMax);
  const JoinedView t{text.data(), m, m < kMax ? m + 1 : m};
  const CharClass* const classOf = (brackets == Brackets::Mark ? kMarkClasses : kKeepClasses).of;
  std::size_t i = 0;
  while (i < m && IsBlank(text[i])) ++i;
  std::size_t size = 0;
  bool separated = false;
  bool remSeen = false;
  auto put = [&](char c, std::size_t at) {
    built[size++] = c;
    if constexpr (kColumns) columns->push_back(static_cast<int>(at) + 1);
  };
  for (; i < m; ++i) {
    const char c = text[i];
    const CharClass k = classOf[static_cast<unsigned char>(c)];
    if (k == kPlain) {
      put(c, i);
      separated = false;
    } else if (k == kBlank) {
      if (!separated) {
        put(' ', i);
        separated = true;
      }
    } else if (k == kBracket) {
      if (!separated && size > 0) put(' ', i);
      put('@', i);
      put(c, i);
      put(' ', i);
      separated = true;
    } else {
      if (!remSeen && IsRemAt(t, i)) {
        remSeen = true;
        if (RemCutsAt(t, i)) break;
      }
      put(c, i);
      separated = false;
    }
  }
  while (size > 0 && built[size - 1] == ' ') --size;
  size = std::min(size, kMax);
  if constexpr (kColumns) columns->resize(size);
  return size;
}

}  // namespace

std::string NormaliseLine(const std::string& text, Brackets brackets) {
  char built[kPreparedBuffer];
  return std::string(built, Prepare<false>(text, brackets, nullptr, built));
}

std::size_t NormaliseLineInto(const std::string& text, Brackets brackets, char* out) {
  return Prepare<false>(text, brackets, nullptr, out);
}

std::vector<int> NormalisedColumns(const std::string& rawLine, Brackets brackets) {
  std::vector<int> columns;
  char built[kPreparedBuffer];
  Prepare<true>(rawLine, brackets, &columns, built);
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
