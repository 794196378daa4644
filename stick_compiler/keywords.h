#pragma once
// The keywords of the stick language. A keyword's number is also the number of the memory
// block it stands for, so the numbers below are part of the image layout.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/tool_config.h"
#include "lang/upper_word.h"

namespace stick_compiler {

namespace kw {
inline constexpr int kUp = 1;  // "/U"
inline constexpr int kMiddle = 2;
inline constexpr int kDown = 3;
inline constexpr int kH4M = 5;
inline constexpr int kH3M = 8;
inline constexpr int kS4 = 29;
inline constexpr int kS3 = 30;
inline constexpr int kS2 = 31;
inline constexpr int kTG1 = 32;
inline constexpr int kA5 = 68;
inline constexpr int kA1 = 72;
inline constexpr int kT10 = 79;
inline constexpr int kT8 = 81;
inline constexpr int kT7 = 82;
inline constexpr int kLastButton = 88;
inline constexpr int kJSX = 89;
inline constexpr int kJSY = 90;
inline constexpr int kLBRK = 91;
inline constexpr int kRBRK = 92;
inline constexpr int kRDDR = 93;
inline constexpr int kTHR = 94;
inline constexpr int kANT = 95;
inline constexpr int kRNG = 96;
inline constexpr int kMT = 97;
inline constexpr int kToggle = 98;    // "/T"
inline constexpr int kPress = 99;     // "/P"
inline constexpr int kRelease = 100;  // "/R"
inline constexpr int kOuter = 101;    // "/O"
inline constexpr int kInner = 102;    // "/I"
inline constexpr int kSHF = 103;
inline constexpr int kALT = 104;
inline constexpr int kCTL = 105;
inline constexpr int kBTN = 106;
inline constexpr int kEOF = 107;
inline constexpr int kDLY = 108;
inline constexpr int kAuto = 109;  // "/A"
inline constexpr int kHold = 110;  // "/H"
inline constexpr int kRPT = 111;
inline constexpr int kFCLK = 112;
inline constexpr int kRATE = 113;
inline constexpr int kUSE = 114;
inline constexpr int kHBX = 115;
inline constexpr int kZRK = 116;
inline constexpr int kXIO = 117;
inline constexpr int kOpenParen = 118;   // "@("
inline constexpr int kCloseParen = 119;  // "@)"
inline constexpr int kOpenBrace = 120;   // "@{"
inline constexpr int kCloseBrace = 121;  // "@}"
inline constexpr int kMTYPE = 122;
inline constexpr int kNOMOUSE = 123;
inline constexpr int kMDEF = 124;
inline constexpr int kSWAPTG = 125;
inline constexpr int kRAW = 126;
inline constexpr int kNOTHR = 127;
inline constexpr int kNOXIO = 128;
inline constexpr int kIsParm = 129;  // a word of the configuration value table
}  // namespace kw

// The eight rows of the keyword table. Slots are eight characters wide; "/NOMOUSE/" is one
// longer and shares its closing "/" with "/MDEF/", which is why lookups search the rows as
// text rather than comparing slot by slot.
inline constexpr std::string_view KeywordTable[8] = {
    "       //U/    //M/    //D/    /UU4/   /H4M/   /H1M/   /H2M/   /H3M/   /H1DL/  /H1DR/  /H1UR/ "
    " /H1UL/  /H4UR/  /H4UL/  /H4DL/  /H4DR/  ",
    "       /H3DL/  /H3DR/  /H3UR/  /H3UL/  /H2DL/  /H2DR/  /H2UR/  /H2UL/  /S6/    /S5/    /TG2/  "
    " /S1/    /S4/    /S3/    /S2/    /TG1/   ",
    "       /H1D/   /H1R/   /H1U/   /H1L/   /H4U/   /H4L/   /H4D/   /H4R/   /H3D/   /H3R/   /H3U/  "
    " /H3L/   /H2D/   /H2R/   /H2U/   /H2L/   ",
    "       /A24/   /A23/   /A22/   /A21/   /A20/   /A19/   /A18/   /A17/   /A16/   /A15/   /A14/  "
    " /A13/   /A12/   /A11/   /A10/   /A9/    ",
    "       /A8/    /A7/    /A6/    /A5/    /A4/    /A3/    /A2/    /A1/    /T16/   /T15/   /T14/  "
    " /T13/   /T12/   /T11/   /T10/   /T9/    ",
    "       /T8/    /T7/    /T6/    /T5/    /T4/    /T3/    /T2/    /T1/    /JSX/   /JSY/   /LBRK/ "
    " /RBRK/  /RDDR/  /THR/   /ANT/   /RNG/   ",
    "       /MT/    //T/    //P/    //R/    //O/    //I/    /SHF/   /ALT/   /CTL/   /BTN/   /EOF/  "
    " /DLY/   //A/    //H/    /RPT/   /FCLK/  ",
    "       /RATE/  /USE/   /HBX/   /ZRK/   /XIO/   /@(/    /@)/    /@{/    /@}/    /MTYPE/ "
    "/NOMOUSE/MDEF/  /SWAPTG//RAW/   /NOTHR/ /NOXIO/ ",
};

// The row search itself: "/" + word + "/" looked for in rows 0 to 7; the first row holding it
// gives 16 * row + (position counted from 1) / 8 (integer division), no row gives 0. `upperWord` is
// upper case.
constexpr int SearchKeywordRows(std::string_view upperWord) {
  for (int row = 0; row < 8; ++row) {
    const std::string_view text = KeywordTable[row];
    for (std::size_t at = text.find('/'); at != std::string_view::npos;
         at = text.find('/', at + 1)) {
      const std::size_t end = at + 1 + upperWord.size();
      if (end < text.size() && text[end] == '/' &&
          text.substr(at + 1, upperWord.size()) == upperWord)
        return 16 * row + static_cast<int>((at + 1) / 8);
    }
  }
  return 0;
}

// KeywordID: a keyword number 1-128, kw::kIsParm, or 0. Every word the rows or the value table
// can answer for is indexed once, so a lookup costs one hash probe; words with blanks (only
// macro names can have them) take the text searches.
class KeywordIndex {
 public:
  KeywordIndex() = default;
  // `currentParmID` receives the configuration value number when the value table is asked.
  int KeywordID(const std::string& word, std::uint8_t& currentParmID) const;
  // The same for a word already in upper case.
  int KeywordIDUpper(std::string_view upper, std::uint8_t& currentParmID) const;

 private:
  // Remembered answers of the value table's text search, for the words sources repeat
  // (macro names above all); bounded so that a file of random words cannot grow it.
  static constexpr std::size_t kParmCacheMax = 4096;
  std::uint8_t ParmOf(std::string_view upperWord) const;

  // Every blank-free word either table can answer for: the keyword and the value number.
  struct Answer {
    int id = 0;
    std::uint8_t parm = 0;
  };
  // Open addressing over a power-of-two table: a probe is one hash, one mask and, nearly
  // always, one comparison, where the library's map divides and follows a chain. Built by the
  // compiler: searching the rows for every word they hold cost as much as compiling a small
  // source, at every start.
  struct Entry {
    std::string_view word;
    Answer answer{};
    bool used = false;
  };
  static constexpr std::size_t kTableSize = 1024;
  struct Table {
    std::array<Entry, kTableSize> byWord{};
    std::size_t count = 0;
    std::size_t longest = 0;
  };
  static constexpr std::size_t Home(std::string_view word) {
    return lang::StringHash{}(word) & (kTableSize - 1);
  }
  static constexpr Table BuildTable();
  static const Table kTable;
  static const Answer* Find(std::string_view upperWord);
  mutable std::unordered_map<std::string, std::uint8_t, lang::StringHash, std::equal_to<>>
      parmCache_;
};

// A blank-free word can only be found between two "/" of one blank-free run of a text: each
// such piece of the rows and of the value table is a word of the index.
constexpr KeywordIndex::Table KeywordIndex::BuildTable() {
  Table t;
  auto index = [&t](std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '/') continue;
      for (std::size_t j = i + 1; j < text.size() && text[j] != ' '; ++j) {
        if (text[j] != '/') continue;
        const std::string_view word = text.substr(i + 1, j - i - 1);
        std::size_t at = Home(word);
        while (t.byWord[at].used && t.byWord[at].word != word) at = (at + 1) & (kTableSize - 1);
        if (t.byWord[at].used) continue;
        t.byWord[at] = Entry{word, Answer{SearchKeywordRows(word), config::ParmIDOf(word)}, true};
        ++t.count;
        if (word.size() > t.longest) t.longest = word.size();
      }
    }
  };
  for (std::string_view row : KeywordTable) index(row);
  index(config::ParmTableText());
  return t;
}

inline constexpr KeywordIndex::Table KeywordIndex::kTable = KeywordIndex::BuildTable();

}  // namespace stick_compiler
