#include "stick_compiler/lexer.h"

#include <algorithm>

#include "lang/nearest_name.h"
#include "lang/scan_codes.h"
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
  macroExpanded_ = false;
  expansions_.Reset();
  reference_.reset();
  if (makeReference_)
    reference_ = makeReference_(
        lang::ReferenceSetup{reader_.SourceName(), reader_.BaseDir(), macros_, reporter_, keys_});
  divert_ = reference_ ? kReference : 0;
}

void Lexer::Divert() {
  if (divert_ & kReference) {
    reference_->GetNextToken(token_);
    return;
  }
  divert_ = 0;
}

Lexer::WordAnswer Lexer::WorkOut(std::string_view word) const {
  WordAnswer a;
  int id = 0;
  std::uint8_t parm = 0;
  if (word.size() > 1) {
    const lang::UpperWord upper(word);
    // The value number is the word's own: a kw::kIsParm token's number is that of the word
    // just looked up, never one left by an earlier word.
    id = keywords_.KeywordIDUpper(upper.View(), parm);
  }
  bool allDigits = !word.empty();
  long number = 0;
  for (char c : word) {
    if (!IsDigit(c)) {
      allDigits = false;
      break;
    }
    if (number <= kLargestNumber) number = number * 10 + (c - '0');
  }
  using Number = WordAnswer::Number;
  int value = 0;
  if (allDigits) {
    a.number = number <= kLargestNumber ? Number::kValue : Number::kTooLarge;
    value = static_cast<int>(std::min<long>(number, kLargestNumber));
  } else if (word.size() == 3 && word[0] == '#' && HexValue(word[1]) >= 0 &&
             HexValue(word[2]) >= 0) {
    a.number = word == "#00" ? Number::kRawZero : Number::kRaw;
    value = HexValue(word[1]) * 16 + HexValue(word[2]);
  }
  bool isChar = false, shifted = false;
  std::uint8_t code = 0;
  char plain = 0;
  if (const auto key = kKeyNames.LookUp(word)) {
    isChar = true;
    code = key->code;
    shifted = key->shifted;
    plain = key->plain;
  }
  a.modifier = id == kw::kSHF   ? kShiftHeld
               : id == kw::kCTL ? kCtlHeld
               : id == kw::kALT ? kAltHeld
                                : 0;
  a.bareName = id == 0 && word.size() > 1 && a.number == Number::kNone && !isChar;
  // Only a word of two or more characters that is no keyword is looked for among the macros;
  // for another its being plain holds whatever the macros are.
  const bool noMacro = id != 0 || word.size() <= 1;
  TokenFacts& m = a.made;
  m.TokenID = id;
  if (id == kw::kIsParm) m.TokenNumVal = parm;
  if (id == 0) {
    m.TokenIsNum = a.number == Number::kValue;
    m.TokenIsRaw = a.number == Number::kRaw;
    if (m.TokenIsNum || m.TokenIsRaw) m.TokenNumVal = value;
    m.TokenIsChar = isChar;
    m.TokenCharCode = code;
    m.TokenShift = isChar && shifted;
  }
  a.first = m.TokenShift ? plain : word.empty() ? '\0' : word[0];
  if (Simple(a) && noMacro) a.quickBelow = ~std::uint64_t{0};
  return a;
}

void Lexer::ReadModified(const WordAnswer& first, bool second) {
  Token& t = token_;
  // The keys held so far, one bit each: one register across the calls below, not three.
  unsigned held = 0;
  for (const WordAnswer* m = &first;;) {
    held |= m->modifier;
    // With a key waiting the user wants the compilation to end; the modifier then stands
    // alone, with those before it.
    if (KeyWaiting()) {
      TokenFacts alone;
      alone.TokenID = m->made.TokenID;
      alone.TokenShift = (held & kShiftHeld) != 0;
      alone.TokenCtl = (held & kCtlHeld) != 0;
      alone.TokenAlt = (held & kAltHeld) != 0;
      static_cast<TokenFacts&>(t) = alone;
      return;
    }
    const lang::WordReader::Word& w = reader_.NextWordRecord(t.Pos);
    WordAnswer* a = answers_.Find(w.key, w.hash);
    // The text set once the answer is on its way, in each path.
    if (a != nullptr && a->modifier) {
      SetText(w);
      m = a;
      continue;
    }
    if (a != nullptr && macros_.Generation() < a->quickBelow) {
      SetText(w);
      static_cast<TokenFacts&>(t) = a->made;
      t.TokenGroup[0] = a->first;
      t.TokenShift = a->made.TokenShift || (held & kShiftHeld) != 0;
      t.TokenCtl = (held & kCtlHeld) != 0;
      t.TokenAlt = (held & kAltHeld) != 0;
      return;
    }
    SetText(w);
    t.TokenShift = (held & kShiftHeld) != 0;
    t.TokenCtl = (held & kCtlHeld) != 0;
    t.TokenAlt = (held & kAltHeld) != 0;
    ReadOn(w, a, second, true);
    return;
  }
}

void Lexer::ReadMacro(const WordAnswer& a, bool second) {
  // As ReadOn leaves it: no keyword, number, key or modifier. Whether the read expanded a
  // macro is ReadOn's to know, and no ReadOn reads this one.
  static_cast<TokenFacts&>(token_) = TokenFacts{};
  if (!expansions_.Allow(reader_.LineCount(), token_.TokenGroup, reporter_)) return;
  ExpandSlot(a.macro);
  if (!second) GetNewToken(true);
}

void Lexer::ExpandSlot(std::uint32_t slot) {
  // Used where its name was read, the token's place.
  const lang::MacroStore::Slot& m = macros_.At(static_cast<int>(slot));
  reader_.ExpandMacro(m.text, &m.origin, macros_.Generation(), slot, token_.Pos);
}

void Lexer::ReadOn(const lang::WordReader::Word& first, WordAnswer* a, bool second,
                   bool afterModifier) {
  macroExpanded_ = false;
  Token& t = token_;
  if (!afterModifier) t.TokenShift = t.TokenCtl = t.TokenAlt = false;
  const lang::WordReader::Word* w = &first;
  for (bool readNext = false;; readNext = afterModifier = true) {
    if (readNext) {
      w = &reader_.NextWordRecord(t.Pos);
      a = answers_.Find(w->key, w->hash);
    }
    const std::string_view word = w->Cut();
    if (!a) a = &answers_.Insert(w->key, w->hash, WorkOut(word));
    if (macros_.Generation() < a->quickBelow) {
      // Modifiers read before the word stay with it.
      const bool shift = t.TokenShift, ctl = t.TokenCtl, alt = t.TokenAlt;
      SetText(*w);
      static_cast<TokenFacts&>(t) = a->made;
      t.TokenGroup[0] = a->first;
      if (afterModifier) {
        t.TokenShift = t.TokenShift || shift;
        t.TokenCtl = ctl;
        t.TokenAlt = alt;
      }
      return;
    }
    if (readNext) SetText(*w);
    t.TokenID = 0;
    t.TokenNumVal = 0;
    t.TokenCharCode = 0;
    t.TokenIsChar = t.TokenIsNum = t.TokenIsRaw = false;
    if (word.size() > 1) {
      t.TokenID = a->made.TokenID;
      if (t.TokenID == kw::kIsParm) t.TokenNumVal = a->made.TokenNumVal;
      if (t.TokenID == kw::kSHF) t.TokenShift = true;
      if (t.TokenID == kw::kALT) t.TokenAlt = true;
      if (t.TokenID == kw::kCTL) t.TokenCtl = true;
      if (t.TokenID == 0) {
        const std::uint64_t generation = macros_.Generation();
        if (a->macroGeneration != generation) {
          const lang::MacroStore::Slot* m =
              macros_.FindMacroSlotUpper(lang::UpperWord(word).View());
          a->macro = m ? static_cast<std::uint32_t>(m - &macros_.At(0)) : kNoMacro;
          a->macroGeneration = generation;
          // A word that is no macro's name makes its plain token for as long as the macros
          // stay as they are.
          a->quickBelow = a->macro == kNoMacro && Simple(*a) ? generation + 1 : 0;
        }
        if (a->macro != kNoMacro &&
            expansions_.Allow(reader_.LineCount(), t.TokenGroup, reporter_)) {
          ExpandSlot(a->macro);
          macroExpanded_ = true;
        }
      }
    }
    // With a key waiting the user wants the compilation to end; a modifier then stands alone.
    if (t.TokenID != kw::kSHF && t.TokenID != kw::kALT && t.TokenID != kw::kCTL) break;
    if (KeyWaiting()) break;
  }
  // Most words that come this far are macro names, no number and no key: nothing to add.
  if (t.TokenID == 0 && (a->number != WordAnswer::Number::kNone || a->made.TokenIsChar))
    Classify(*a, second);
  if (macroExpanded_ && !second) GetNewToken(true);
}

std::string Lexer::NearestKnownWord() const {
  const Token& t = token_;
  if (t.TokenID != 0 || t.TokenIsChar || t.TokenIsNum || t.TokenIsRaw) return {};
  std::vector<std::string_view> names;
  for (const lang::KeyName& k : lang::KeyNameTableWithF7(kStickF7Code)) names.push_back(k.name);
  for (int i = 0; i <= macros_.MacroTop(); ++i) names.push_back(macros_.At(i).name);
  return lang::NearestName(t.TokenGroup.View(), names);
}

void Lexer::Classify(const WordAnswer& a, bool second) {
  Token& t = token_;
  using Number = WordAnswer::Number;
  switch (a.number) {
    case Number::kNone:
      break;
    case Number::kValue:
      t.TokenIsNum = true;
      t.TokenNumVal = a.made.TokenNumVal;
      break;
    case Number::kTooLarge:
      // A macro name that is read over is no number anybody uses; one handed out is wrong.
      if (!macroExpanded_ || second) reporter_.ReportError("Number Exceeds 32767");
      break;
    case Number::kRawZero:
      reporter_.ReportError("Can't Use #00 for Raw Data");
      break;
    case Number::kRaw:
      t.TokenIsRaw = true;
      t.TokenNumVal = a.made.TokenNumVal;
      break;
  }
  // A macro name is looked up as a key too: it matters when GetNextToken hands it out, the
  // first word of a macro's text being a macro name.
  if (!a.made.TokenIsChar) return;
  if (a.made.TokenShift) {
    t.TokenShift = true;
    t.TokenGroup[0] = a.first;
  }
  t.TokenCharCode = a.made.TokenCharCode;
  t.TokenIsChar = true;
}

}  // namespace stick_compiler
