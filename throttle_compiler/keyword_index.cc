#include "throttle_compiler/keyword_index.h"

#include <string>
#include <unordered_map>

#include "lang/upper_word.h"

namespace throttle {
namespace {

// A word without blanks occurs in the text only inside a run without blanks, so every piece
// of every such run, with its answer, is every word the text can answer for.
struct Index {
  Index() {
    std::size_t i = 0;
    while (i < kKeywordTable.size()) {
      if (kKeywordTable[i] == ' ') {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < kKeywordTable.size() && kKeywordTable[end] != ' ') ++end;
      if (end - i > longest) longest = end - i;
      for (std::size_t from = i; from < end; ++from)
        for (std::size_t to = from + 1; to <= end; ++to) {
          const std::string_view piece = kKeywordTable.substr(from, to - from);
          if (!byPiece.contains(piece)) byPiece.emplace(std::string(piece), KeywordID(piece));
        }
      i = end;
    }
  }
  std::unordered_map<std::string, KeywordMatch, lang::StringHash, std::equal_to<>> byPiece;
  std::size_t longest = 0;
};

}  // namespace

KeywordMatch LookUpKeyword(std::string_view upperWord) {
  static const Index index;
  if (upperWord.empty()) return {};
  for (const char c : upperWord)
    if (c == ' ') return KeywordID(upperWord);
  if (upperWord.size() > index.longest) return {};
  const auto it = index.byPiece.find(upperWord);
  return it == index.byPiece.end() ? KeywordMatch{} : it->second;
}

}  // namespace throttle
