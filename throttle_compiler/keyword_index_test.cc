#include "throttle_compiler/keyword_index.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace throttle_compiler
