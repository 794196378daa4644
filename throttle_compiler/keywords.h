#pragma once
// The throttle language's keywords. The table is one text of six-character slots; a word's
// keyword number is the slot it stands in, and any word found anywhere in the text (even as a
// piece of a keyword) can never be a macro name.
#include <string_view>

namespace throttle {

inline constexpr std::string_view kKeywordTable =
    "     /HM/  /HU/  /HR/  /HD/  /HL/  /UP/  /W4/  /W6/  /W5/  /DN/  /W1/  /W2/  /W3/  /LB/  "
    "/MB/  /UB/  /TG/  /MT/  //T/  //P/  //R/  //U/  //M/  //D/  /SHF/ /ALT/ /CTL/ /GAME//BTN/ "
    "/RKR/ /THR/ /EOF/ /MDEF//REV/ /BRK/ /SD/  /SU/  //A/  ";
static_assert(kKeywordTable.size() == 233);

// Keyword numbers. 1..18 are also the controls and the item-table rows they program.
namespace kw {
inline constexpr int HM = 1, HU = 2, HR = 3, HD = 4, HL = 5, UP = 6, W4 = 7, W6 = 8, W5 = 9,
                     DN = 10, W1 = 11, W2 = 12, W3 = 13, LB = 14, MB = 15, UB = 16, TG = 17,
                     MT = 18;
inline constexpr int SlashT = 19, SlashP = 20, SlashR = 21, SlashU = 22, SlashM = 23, SlashD = 24;
inline constexpr int Shf = 25, Alt = 26, Ctl = 27;
inline constexpr int Game = 28, Btn = 29, Rkr = 30, Thr = 31, EndOfFile = 32, Mdef = 33;
inline constexpr int Rev = 34, Brk = 35, Sd = 36, Su = 37, SlashA = 38;
}  // namespace kw

struct KeywordMatch {
  int id = 0;            // keyword number, 0 when the word is no keyword
  bool inTable = false;  // the word occurs somewhere in the table text
};

// `upperWord` is already upper-cased. The number is the slot of the first "/word/" in the text.
constexpr KeywordMatch KeywordID(std::string_view upperWord) {
  if (upperWord.empty()) return {};
  std::size_t p = kKeywordTable.find(upperWord);
  if (p == std::string_view::npos) return {};
  for (; p != std::string_view::npos; p = kKeywordTable.find(upperWord, p + 1)) {
    const std::size_t after = p + upperWord.size();
    if (p > 0 && kKeywordTable[p - 1] == '/' && after < kKeywordTable.size() &&
        kKeywordTable[after] == '/')
      return {static_cast<int>(p / 6), true};
  }
  return {0, true};
}

static_assert(KeywordID("HM").id == kw::HM && KeywordID("MT").id == kw::MT);
static_assert(KeywordID("/T").id == kw::SlashT && KeywordID("/D").id == kw::SlashD);
static_assert(KeywordID("GAME").id == kw::Game && KeywordID("MDEF").id == kw::Mdef);
static_assert(KeywordID("EOF").id == kw::EndOfFile && KeywordID("/A").id == kw::SlashA);
static_assert(KeywordID("SU").id == kw::Su && KeywordID("CTL").id == kw::Ctl);

}  // namespace throttle
