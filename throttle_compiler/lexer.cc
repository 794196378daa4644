#include "throttle_compiler/lexer.h"

#include "lang/upper_word.h"

#include "platform/short_string.h"
#include "throttle_compiler/key_names.h"
#include "throttle_compiler/keyword_index.h"
#include "throttle_compiler/keywords.h"

namespace throttle {

// The throttle's lines keep their brackets; a missing source is "file not found" whatever is
// missing.
constexpr lang::WordReaderRules kThrottleWords{lang::Brackets::Keep, false};

ThrottleLexer::ThrottleLexer(lang::ErrorReporter& reporter, lang::KeyPending keys,
                             const MacroStore& macros, std::string baseDir)
    : reporter_(reporter),
      keys_(keys),
      macros_(macros),
      reader_(kThrottleWords, std::move(baseDir)),
      expansions_(macros.Rules().expansion) {}

ThrottleLexer::~ThrottleLexer() = default;

void ThrottleLexer::SetSource(std::string sourceName) {
  reader_.Start(sourceName);
  putBack_ = false;
  macroExpanded_ = false;
  expansions_.Reset();
  Token = ThrottleToken{};
}

void ThrottleLexer::ExpandMacro(const lang::MacroStore::Slot& macro) {
  reader_.ExpandMacro(macro.text, &macro.origin);
  macroExpanded_ = true;
}

void ThrottleLexer::ClassifyNonKeyword() {
  const std::string& g = Token.TokenGroup;
  bool allDigits = !g.empty();
  for (char c : g) allDigits = allDigits && c >= '0' && c <= '9';
  if (allDigits) {
    // At most 16 digits, so the value fits before it is checked.
    long long value = 0;
    for (char c : g) value = value * 10 + (c - '0');
    Token.TokenIsNum = true;
    if (value > kLargestNumber) {
      reporter_.ReportError("Number " + g + " Is Larger Than 32767");
      value = kLargestNumber;
    }
    Token.TokenNumVal = static_cast<int>(value);
  }
  // A word replaced by its macro text is read over at once: what key it names is never asked.
  if (macroExpanded_) return;
  if (const auto key = LookUpKey(g)) {
    if (key->shifted) {
      Token.TokenShift = true;
      Token.TokenGroup = std::string(1, key->plain);
    }
    Token.TokenCharCode = key->code;
    Token.TokenIsChar = true;
  }
}

void ThrottleLexer::GetNewToken() {
  macroExpanded_ = false;
  Token.TokenShift = Token.TokenCtl = Token.TokenAlt = false;
  for (;;) {
    Token.TokenID = 0;
    Token.TokenNumVal = 0;
    Token.TokenCharCode = 0;
    Token.TokenGroup.clear();
    Token.TokenIsChar = Token.TokenIsNum = false;

    Token.TokenGroup.assign(reader_.NextWordView().substr(0, kTokenMax));
    Token.Pos = reader_.WordPos();

    if (Token.TokenGroup.size() > 1) {
      // Upper-cased once for the keyword and the macro lookups.
      const lang::UpperWord upper(Token.TokenGroup);
      const KeywordMatch match = LookUpKeyword(upper.View());
      Token.TokenID = match.id;
      if (Token.TokenID == kw::Shf) Token.TokenShift = true;
      if (Token.TokenID == kw::Alt) Token.TokenAlt = true;
      if (Token.TokenID == kw::Ctl) Token.TokenCtl = true;
      if (!match.inTable) {
        // The throttle's limit only reports: expansion goes on, the statement fails on it.
        if (const lang::MacroStore::Slot* macro = macros_.FindMacroSlotUpper(upper.View());
            macro && expansions_.Allow(reader_.LineCount(), Token.TokenGroup, reporter_))
          ExpandMacro(*macro);
      }
    }
    const bool modifier =
        Token.TokenID == kw::Shf || Token.TokenID == kw::Alt || Token.TokenID == kw::Ctl;
    // With a key waiting, a modifier word is delivered as it stands.
    if (!modifier || keys_()) break;
  }
  if (Token.TokenID == 0) ClassifyNonKeyword();
}

void ThrottleLexer::GetNextToken() {
  if (putBack_) {
    putBack_ = false;
    return;
  }
  GetNewToken();
  if (macroExpanded_) GetNewToken();
  putBack_ = false;
}

}  // namespace throttle
