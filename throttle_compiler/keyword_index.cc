#include "throttle_compiler/keyword_index.h"

#include <array>
#include <cstddef>

#include "lang/upper_word.h"

namespace throttle_compiler {
namespace {

// A word without blanks occurs in the text only inside a run without blanks, so every piece
// of every such run, with its answer, is every word the text can answer for. Open addressing
// over a power-of-two table, built by the compiler: building it at every start cost more than
// compiling a small source.
struct Index {
  static constexpr std::size_t kSize = 2048;
  struct Entry {
    std::string_view piece;
    KeywordMatch match;
    bool used = false;
  };
  std::array<Entry, kSize> byPiece{};
  std::size_t count = 0;
  std::size_t longest = 0;

  static constexpr std::size_t Home(std::string_view w) {
    return lang::StringHash{}(w) & (kSize - 1);
  }
  constexpr const Entry* Find(std::string_view w) const {
    for (std::size_t at = Home(w);; at = (at + 1) & (kSize - 1)) {
      if (!byPiece[at].used) return nullptr;
      if (byPiece[at].piece == w) return &byPiece[at];
    }
  }
};

// The pieces are met in text order, so the first piece met with a "/" on both sides is the
// first "/" + piece + "/" of the text, whose slot KeywordID answers.
constexpr Index BuildIndex() {
  Index index;
  std::size_t i = 0;
  while (i < kKeywordTable.size()) {
    if (kKeywordTable[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < kKeywordTable.size() && kKeywordTable[end] != ' ') ++end;
    if (end - i > index.longest) index.longest = end - i;
    for (std::size_t from = i; from < end; ++from)
      for (std::size_t to = from + 1; to <= end; ++to) {
        const std::string_view piece = kKeywordTable.substr(from, to - from);
        std::size_t at = Index::Home(piece);
        while (index.byPiece[at].used && index.byPiece[at].piece != piece)
          at = (at + 1) & (Index::kSize - 1);
        Index::Entry& e = index.byPiece[at];
        if (!e.used) {
          e = Index::Entry{piece, KeywordMatch{0, true}, true};
          ++index.count;
        }
        const bool slotted = from > 0 && kKeywordTable[from - 1] == '/' &&
                             to < kKeywordTable.size() && kKeywordTable[to] == '/';
        if (slotted && e.match.id == 0) e.match.id = static_cast<int>(from / 6);
      }
    i = end;
  }
  return index;
}

constexpr Index kIndex = BuildIndex();
// A quarter full at most, so a free place soon ends a search.
static_assert(kIndex.count * 4 <= Index::kSize);

}  // namespace

KeywordMatch LookUpKeyword(std::string_view upperWord) {
  if (upperWord.empty()) return {};
  for (const char c : upperWord)
    if (c == ' ') return KeywordID(upperWord);
  if (upperWord.size() > kIndex.longest) return {};
  const Index::Entry* e = kIndex.Find(upperWord);
  return e ? e->match : KeywordMatch{};
}

}  // namespace throttle_compiler
