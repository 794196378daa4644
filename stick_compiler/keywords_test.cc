/*
 * Checks that the hashed keyword index answers as plain text searches of the rows and the value
 * table do. A slow model runs those searches, and a helper puts one word through both and
 * compares. The tests feed it pieces cut from the two tables, then hand-picked words.
 */
#include "stick_compiler/keywords.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "config/tool_config.h"

namespace stick_compiler {
namespace {

// What the two text searches answer for an upper-case word: the row search first, then the
// value table for words of capitals, digits, "/" and blanks.
int BySearch(const std::string& upper, std::uint8_t& parm) {
  if (const int id = SearchKeywordRows(upper); id > 0) return id;
  bool mayBeParm = true;
  for (char c : upper)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == ' '))
      mayBeParm = false;
  parm = mayBeParm ? config::ParmID(upper) : 0;
  return parm > 0 ? kw::kIsParm : 0;
}

void ExpectSameAnswer(const KeywordIndex& index, const std::string& word) {
  std::string upper = word;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::uint8_t slowParm = 0, fastParm = 0;
  const int slow = BySearch(upper, slowParm);
  const int fast = index.KeywordID(word, fastParm);
  EXPECT_EQ(fast, slow) << '"' << word << '"';
  // Neither side writes the value number for a keyword, so it counts only with kIsParm.
  if (slow == kw::kIsParm) {
    EXPECT_EQ(fastParm, slowParm) << '"' << word << '"';
  }
}

TEST(KeywordIndexTest, AnswersEveryPieceOfBothTablesAsTheTextSearchesDo) {
  const KeywordIndex index;
  std::vector<std::string_view> texts(std::begin(KeywordTable), std::end(KeywordTable));
  texts.push_back(config::ParmTableText());
  // Pieces start and end anywhere, so they include cut-off words, inner slashes and blanks; those
  // with a blank bypass the hash probe. Twelve characters just fit NOMOUSE/MDEF.
  for (std::string_view text : texts)
    for (std::size_t from = 0; from < text.size(); ++from)
      for (std::size_t to = from + 1; to <= text.size() && to - from <= 12; ++to) {
        const std::string piece(text.substr(from, to - from));
        ExpectSameAnswer(index, piece);
        std::string lower = piece;
        for (char& c : lower)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        ExpectSameAnswer(index, lower);
      }
}

TEST(KeywordIndexTest, AnswersWordsOutsideTheTables) {
  const KeywordIndex index;
  // NOMOUSE/MDEF spans a shared slash: its opening slash is at index 87 of row 7, giving 16 * 7 +
  // 88 / 8 = 123, the number of NOMOUSE alone.
  for (const char* w : {"KEY12", "BTNX", "XBTN", "B11", "FALSE/", "NOMOUSE/MDEF", "a-b", "Q",
                        "C10 /HBX", "very long word beyond any keyword"})
    ExpectSameAnswer(index, w);
  std::uint8_t parm = 0;
  EXPECT_EQ(index.KeywordID("btn", parm), kw::kBTN);
  EXPECT_EQ(index.KeywordID("zrk", parm), kw::kZRK);  // a keyword before a value name
  EXPECT_EQ(index.KeywordID("b10", parm), kw::kIsParm);
  EXPECT_EQ(parm, config::ParmID("B10"));
}

}  // namespace
}  // namespace stick_compiler
