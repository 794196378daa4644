#include "lang/line_prep.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
std::size_t Prepare(std::string_view text, Brackets brackets, std::vector<int>* columns,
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

#if defined(__SSE2__)
namespace {

// ShapeOfLine for each kind of brackets: with Keep, the brackets are not looked for at all.
template <bool kMark>
LineShape ShapeOf(std::string_view text) {
  const std::size_t n = text.size();
  const char* const raw = text.data();
  // Sixteen characters at a time, with the one and the two after each: a tab, a blank after a
  // blank, or an "REM" anywhere (whether it is a comment is for Prepare) needs the whole
  // preparation; brackets alone only need marking. What is read past the line's end can only
  // add a false alarm, for the last two characters, which a blank at the end raises anyway.
  static_assert(platform::TextFileReader::kLineSlack >= 18);
  if (n > kMax || (n > 0 && (raw[0] == ' ' || raw[n - 1] == ' '))) return LineShape::kFull;
  unsigned anyBracket = 0;
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), lower = _mm_set1_epi8(0x20);
  const __m128i r = _mm_set1_epi8('r'), e = _mm_set1_epi8('e'), m = _mm_set1_epi8('m');
  const __m128i open = _mm_set1_epi8('('), close = _mm_set1_epi8(')');
  const __m128i openBrace = _mm_set1_epi8('{'), closeBrace = _mm_set1_epi8('}');
  for (std::size_t i = 0; i < n; i += 16) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i + 1));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i + 2));
    const __m128i twoBlanks = _mm_and_si128(_mm_cmpeq_epi8(v0, space), _mm_cmpeq_epi8(v1, space));
    const __m128i rem = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v0, lower), r),
                                      _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v1, lower), e),
                                                    _mm_cmpeq_epi8(_mm_or_si128(v2, lower), m)));
    const __m128i bad = _mm_or_si128(_mm_cmpeq_epi8(v0, tab), _mm_or_si128(twoBlanks, rem));
    const unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
    if ((static_cast<unsigned>(_mm_movemask_epi8(bad)) & valid) != 0) return LineShape::kFull;
    if constexpr (kMark) {
      anyBracket |=
          static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
              _mm_or_si128(_mm_cmpeq_epi8(v0, open), _mm_cmpeq_epi8(v0, close)),
              _mm_or_si128(_mm_cmpeq_epi8(v0, openBrace), _mm_cmpeq_epi8(v0, closeBrace))))) &
          valid;
    }
  }
  return anyBracket == 0 ? LineShape::kAsIs : LineShape::kBracketsOnly;
}

}  // namespace
#endif

LineShape ShapeOfLine(std::string_view text, Brackets brackets) {
#if defined(__SSE2__)
  return brackets == Brackets::Mark ? ShapeOf<true>(text) : ShapeOf<false>(text);
#else
  (void)brackets;
  return text.empty() ? LineShape::kAsIs : LineShape::kFull;
#endif
}

std::string_view PrepareLineView(std::string_view text, Brackets brackets, char* out) {
  const LineShape shape = ShapeOfLine(text, brackets);
  if (shape == LineShape::kAsIs) return text;
  if (shape == LineShape::kFull)
    return std::string_view(out, Prepare<false>(text, brackets, nullptr, out));
  // Single blanks between words already: only the brackets change, each to a word of its own
  // ("@" and itself), a blank right after it being the one that follows it now.
  const char* const raw = text.data();
  const std::size_t n = text.size();
  std::size_t size = 0, from = 0;
  for (std::size_t at = 0; at < n; ++at) {
    const char c = raw[at];
    if (c != '(' && c != ')' && c != '{' && c != '}') continue;
    std::memcpy(out + size, raw + from, at - from);
    size += at - from;
    if (size > 0 && out[size - 1] != ' ') out[size++] = ' ';
    out[size++] = '@';
    out[size++] = c;
    out[size++] = ' ';
    from = at + 1;
    if (from < n && raw[from] == ' ') ++from;
  }
  std::memcpy(out + size, raw + from, n - from);
  size += n - from;
  while (size > 0 && out[size - 1] == ' ') --size;
  return std::string_view(out, std::min(size, kMax));
}

std::string NormaliseLine(const std::string& text, Brackets brackets) {
  char built[kPreparedBuffer];
  return std::string(built, Prepare<false>(text, brackets, nullptr, built));
}

std::size_t NormaliseLineInto(std::string_view text, Brackets brackets, char* out) {
  return Prepare<false>(text, brackets, nullptr, out);
}

std::vector<int> NormalisedColumns(std::string_view rawLine, Brackets brackets) {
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

int ColumnAt(std::string_view rawLine, Brackets brackets, long offset) {
  const auto columns = NormalisedColumns(rawLine, brackets);
  if (offset >= 0 && static_cast<std::size_t>(offset) < columns.size())
    return columns[static_cast<std::size_t>(offset)];
  return columns.empty() ? 1 : columns.back() + 1;
}

}  // namespace lang
