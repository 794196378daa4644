#pragma once
// The throttle language's keywords. The table is one text of six-character slots; a word's
// keyword number is the slot it stands in, and any word found anywhere in the text (even as a
// piece of a keyword) can never be a macro name.
#include <string_view>

namespace throttle_compiler {

inline constexpr std::string_view kKeywordTable =
    "     /HM/  /HU/  /HR/  /HD/  /HL/  /UP/  /W4/  /W6/  /W5/  /DN/  /W1/  /W2/  /W3/  /LB/  "
    "/MB/  /UB/  /TG/  /MT/  //T/  //P/  //R/  //U/  //M/  //D/  /SHF/ /ALT/ /CTL/ /GAME//BTN/ "
    "/RKR/ /THR/ /EOF/ /MDEF//REV/ /BRK/ /SD/  /SU/  //A/  ";
static_assert(kKeywordTable.size() == 233);

// Keyword numbers. 1..18 are also the controls and the item-table rows they program.
namespace kw {
inline constexpr int kHM = 1, kHU = 2, kHR = 3, kHD = 4, kHL = 5, kUP = 6, kW4 = 7, kW6 = 8,
                     kW5 = 9, kDN = 10, kW1 = 11, kW2 = 12, kW3 = 13, kLB = 14, kMB = 15, kUB = 16,
                     kTG = 17, kMT = 18;
inline constexpr int kToggle = 19;   // "/T"
inline constexpr int kPress = 20;    // "/P"
inline constexpr int kRelease = 21;  // "/R"
inline constexpr int kUp = 22;       // "/U"
inline constexpr int kMiddle = 23;   // "/M"
inline constexpr int kDown = 24;     // "/D"
inline constexpr int kSHF = 25, kALT = 26, kCTL = 27;
inline constexpr int kGAME = 28, kBTN = 29, kRKR = 30, kTHR = 31, kEOF = 32, kMDEF = 33;
inline constexpr int kREV = 34, kBRK = 35, kSD = 36, kSU = 37;
inline constexpr int kAuto = 38;  // "/A"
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

static_assert(KeywordID("HM").id == kw::kHM && KeywordID("MT").id == kw::kMT);
static_assert(KeywordID("/T").id == kw::kToggle && KeywordID("/D").id == kw::kDown);
static_assert(KeywordID("GAME").id == kw::kGAME && KeywordID("MDEF").id == kw::kMDEF);
static_assert(KeywordID("EOF").id == kw::kEOF && KeywordID("/A").id == kw::kAuto);
static_assert(KeywordID("SU").id == kw::kSU && KeywordID("CTL").id == kw::kCTL);

}  // namespace throttle_compiler
