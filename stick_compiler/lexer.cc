#include "stick_compiler/lexer.h"

#include "lang/upper_word.h"
#include "platform/short_string.h"

namespace stick_compiler {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr int kLargestNumber = 32767;

}  // namespace

Lexer::Lexer(SourceReader& reader, const KeywordIndex& keywords, const MacroStore& macros,
             lang::ErrorReporter& reporter, lang::KeyPending keys)
    : reader_(reader),
      keywords_(keywords),
      macros_(macros),
      reporter_(reporter),
      keys_(keys),
      expansions_(macros.Rules().expansion) {}

void Lexer::Reset() {
  token_ = Token{};
  putBack_ = false;
  macroExpanded_ = false;
  expansions_.Reset();
}

void Lexer::GetNextToken() {
  if (putBack_) {
    putBack_ = false;
    return;
  }
  GetNewToken();
  // The first word of a macro's text is read right away; a macro name standing there is
  // therefore delivered as it is, with its own text behind it.
  if (macroExpanded_) GetNewToken();
  putBack_ = false;
}

void Lexer::GetNewToken() {
  macroExpanded_ = false;
  Token& t = token_;
  t.TokenShift = t.TokenCtl = t.TokenAlt = false;
  for (;;) {
    t.TokenID = 0;
    t.TokenNumVal = 0;
    t.TokenCharCode = 0;
    t.TokenIsChar = t.TokenIsNum = t.TokenIsRaw = false;
    const std::string_view word = reader_.NextWordView();
    t.TokenGroup.assign(word.substr(0, kTokenGroupMax));
    t.Pos = reader_.WordPos();
    if (t.TokenGroup.size() > 1) {
      // Upper-cased once for the keyword and the macro lookups.
      const lang::UpperWord upper(t.TokenGroup);
      t.TokenID = keywords_.KeywordIDUpper(upper.View(), currentParmID_);
      if (t.TokenID == kw::kIsParm) t.TokenNumVal = currentParmID_;
      if (t.TokenID == kw::kSHF) t.TokenShift = true;
      if (t.TokenID == kw::kALT) t.TokenAlt = true;
      if (t.TokenID == kw::kCTL) t.TokenCtl = true;
      if (t.TokenID == 0) {
        const lang::MacroStore::Slot* macro = macros_.FindMacroSlotUpper(upper.View());
        if (macro && expansions_.Allow(reader_.LineCount(), t.TokenGroup, reporter_)) {
          reader_.ExpandMacro(macro->text, &macro->origin);
          macroExpanded_ = true;
        }
      }
    }
    // With a key waiting the user wants the compilation to end; a modifier then stands alone.
    if (keys_()) break;
    if (t.TokenID != kw::kSHF && t.TokenID != kw::kALT && t.TokenID != kw::kCTL) break;
  }
  if (t.TokenID == 0) Classify();
}

void Lexer::Classify() {
  Token& t = token_;
  const std::string& g = t.TokenGroup;
  bool allDigits = !g.empty();
  long value = 0;
  for (char c : g) {
    if (!IsDigit(c)) {
      allDigits = false;
      break;
    }
    if (value <= kLargestNumber) value = value * 10 + (c - '0');
  }
  if (allDigits) {
    if (value <= kLargestNumber) {
      t.TokenIsNum = true;
      t.TokenNumVal = static_cast<int>(value);
    } else if (!macroExpanded_) {
      // A word replaced by its macro text is dropped, so only a number that stays is wrong.
      reporter_.ReportError("Number Exceeds 32767");
    }
  } else if (g.size() == 3 && g[0] == '#' && HexValue(g[1]) >= 0 && HexValue(g[2]) >= 0) {
    if (g == "#00") {
      reporter_.ReportError("Can't Use #00 for Raw Data");
    } else {
      t.TokenIsRaw = true;
      t.TokenNumVal = HexValue(g[1]) * 16 + HexValue(g[2]);
    }
  }
  // A word replaced by its macro text is read over at once: what key it names is never asked.
  if (!macroExpanded_) LookUpKey();
}

void Lexer::LookUpKey() {
  Token& t = token_;
  const auto key = kKeyNames.LookUp(t.TokenGroup);
  if (!key) return;
  if (key->shifted) {
    t.TokenShift = true;
    t.TokenGroup[0] = key->plain;
  }
  t.TokenCharCode = key->code;
  t.TokenIsChar = true;
}

}  // namespace stick_compiler
