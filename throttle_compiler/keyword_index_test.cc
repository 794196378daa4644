#include "throttle_compiler/keyword_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace throttle_compiler {
namespace {

void ExpectSameAnswer(std::string_view word) {
  const KeywordMatch slow = KeywordID(word);
  const KeywordMatch fast = LookUpKeyword(word);
  EXPECT_EQ(fast.id, slow.id) << '"' << word << '"';
  EXPECT_EQ(fast.inTable, slow.inTable) << '"' << word << '"';
}

TEST(KeywordIndexTest, AnswersEveryPieceOfTheTableAsTheTextSearchDoes) {
  // Pieces across blanks too, and those that run over a slot into the next keyword.
  for (std::size_t from = 0; from < kKeywordTable.size(); ++from)
    for (std::size_t to = from + 1; to <= kKeywordTable.size() && to - from <= 16; ++to)
      ExpectSameAnswer(kKeywordTable.substr(from, to - from));
}

TEST(KeywordIndexTest, AnswersWordsOutsideTheTable) {
  for (const char* w : {"", "GAMES", "/GAME//BTN/X", "HMX", "XHM", "G1", "KEYS0", "/", "//", "M",
                        "E", "GAME BTN", "/MDEF//REV/"})
    ExpectSameAnswer(w);
  EXPECT_EQ(LookUpKeyword("GAME").id, kw::kGAME);
  EXPECT_TRUE(LookUpKeyword("AME").inTable);
  EXPECT_FALSE(LookUpKeyword("KEYS0").inTable);
}

// The macro store asks about every name a macro file defines, so any word at all: random ones
// from the table's own characters (pieces glued in new ways), blanks, tabs and others.
TEST(KeywordIndexTest, AnswersRandomWordsAsTheTextSearchDoes) {
  const std::string alphabet = "/HMUPRLDNWTAGEBFKSVC123456 \tXZ9";
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> length(1, 18);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> from(0, kKeywordTable.size() - 1);
  for (int i = 0; i < 100000; ++i) {
    std::string w;
    if (i % 2 == 0) {
      for (std::size_t n = length(rng); n > 0; --n) w += alphabet[pick(rng)];
    } else {
      // A piece of the table with one character changed, added or dropped.
      w = std::string(kKeywordTable.substr(from(rng), length(rng)));
      const std::size_t at = pick(rng) % w.size();
      switch (i % 6) {
        case 1:
          w[at] = alphabet[pick(rng)];
          break;
        case 3:
          w.insert(at, 1, alphabet[pick(rng)]);
          break;
        default:
          if (w.size() > 1) w.erase(at, 1);
          break;
      }
    }
    ExpectSameAnswer(w);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace throttle_compiler
