#include "throttle_compiler/lexer.h"

#include <bit>
#include <cstddef>

#include "lang/nearest_name.h"
#include "lang/scan_codes.h"
#include "lang/upper_word.h"

#include "platform/short_string.h"
#include "throttle_compiler/key_names.h"
#include "throttle_compiler/keyword_index.h"
#include "throttle_compiler/keywords.h"

namespace throttle_compiler {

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
  expansions_.Reset();
  token_ = ThrottleToken{};
  reference_.reset();
  if (makeReference_ && !sourceName.empty())
    reference_ = makeReference_(
        lang::ReferenceSetup{reader_.SourceName(), reader_.BaseDir(), macros_, reporter_, keys_});
  aside_ = reference_ != nullptr;
}

void ThrottleLexer::ExpandMacro(const lang::MacroStore::Slot& macro) {
  // Used where its name was read, the token's place.
  reader_.ExpandMacro(macro.text, &macro.origin, macros_.Generation(),
                      static_cast<std::size_t>(&macro - &macros_.At(0)), token_.Pos);
}

ThrottleLexer::WordAnswer ThrottleLexer::WorkOut(std::string_view word) {
  WordAnswer a;
  int id = 0;
  bool inTable = false;
  if (word.size() > 1) {
    const lang::UpperWord upper(word);
    const KeywordMatch match = LookUpKeyword(upper.View());
    id = match.id;
    inTable = match.inTable;
  }
  a.facts.TokenID = id;
  a.noMacro = word.size() <= 1 || inTable;
  // A keyword's token has no number or key, even where the word would read as one.
  if (id == 0) {
    bool allDigits = !word.empty();
    for (char c : word) allDigits = allDigits && c >= '0' && c <= '9';
    if (allDigits) {
      // At most 16 digits, so the value fits before it is checked.
      long long value = 0;
      for (char c : word) value = value * 10 + (c - '0');
      a.facts.TokenIsNum = true;
      a.tooLarge = value > kLargestNumber;
      a.facts.TokenNumVal = static_cast<int>(a.tooLarge ? kLargestNumber : value);
    }
    if (const auto key = LookUpKey(word)) {
      a.facts.TokenIsChar = true;
      a.facts.TokenCharCode = key->code;
      a.shifted = key->shifted;
      a.plain = key->plain;
    }
  }
  a.simple = id != kw::kSHF && id != kw::kALT && id != kw::kCTL && !a.tooLarge;
  return a;
}

void ThrottleLexer::Settle(WordAnswer& a) {
  const bool plainToken = a.simple && !a.shifted;
  const bool whole = plainToken && (a.noMacro || a.macro == nullptr);
  a.stamp = whole ? a.Generation() : a.Generation() | WordAnswer::kNotWhole;
  a.expands = plainToken && !a.noMacro && a.macro != nullptr && a.facts.TokenID == 0;
}

void ThrottleLexer::ReportTooLarge() {
  reporter_.ReportError("Number " + token_.TokenGroup + " Is Larger Than 32767");
}

void ThrottleLexer::ClassifyNonKeyword(const WordAnswer& a) {
  if (a.facts.TokenIsNum) {
    token_.TokenIsNum = true;
    if (a.tooLarge) [[unlikely]]
      ReportTooLarge();
    token_.TokenNumVal = a.facts.TokenNumVal;
  }
  // A macro name is looked up as a key too: it matters when GetNextToken hands it out, the
  // first word of a macro's text being a macro name.
  if (!a.facts.TokenIsChar) return;
  if (a.shifted) {
    token_.TokenShift = true;
    token_.TokenGroup.assign(1, a.plain);
  }
  token_.TokenCharCode = a.facts.TokenCharCode;
  token_.TokenIsChar = true;
}

ThrottleLexer::WordAnswer& ThrottleLexer::NewAnswer(const lang::WordReader::Word& w,
                                                    lang::WordReader::Memo* memo) {
  WordAnswer& a = answers_.Insert(w.key, w.hash, WorkOut(w.Cut()));
  if (memo) {
    memo->answer = &a;
    memo->epoch = answers_.Epoch();
  }
  return a;
}

inline ThrottleLexer::WordAnswer& ThrottleLexer::AnswerFor(const lang::WordReader::Word& w) {
  if (WordAnswer* a = KnownAnswer(w)) [[likely]]
    return *a;
  return NewAnswer(w, reader_.MemoOf(w));
}

// A macro's name: its token is its answer's, and its text comes next.
void ThrottleLexer::ExpandName(const WordAnswer& a, bool then) {
  static_cast<ThrottleTokenFacts&>(token_) = a.facts;
  // The throttle's limit only reports: expansion goes on, the statement fails on it.
  if (!expansions_.Allow(reader_.LineCount(), token_.TokenGroup, reporter_)) return;
  ExpandMacro(*a.macro);
  if (then) NewToken<false>();
}

void ThrottleLexer::ReadNewWord(const lang::WordReader::Word& w, bool then) {
  ReadToken(w, NewAnswer(w, reader_.MemoOf(w)), then);
}

void ThrottleLexer::ReadToken(const lang::WordReader::Word& first, WordAnswer& firstAnswer,
                              bool then) {
  if (ReadWords(first, firstAnswer) && then) NewToken<false>();
}

bool ThrottleLexer::ReadWords(const lang::WordReader::Word& first, WordAnswer& firstAnswer) {
  bool expanded = false;
  token_.TokenShift = token_.TokenCtl = token_.TokenAlt = false;
  const lang::WordReader::Word* w = &first;
  WordAnswer* a = &firstAnswer;
  for (;;) {
    token_.TokenID = 0;
    token_.TokenNumVal = 0;
    token_.TokenCharCode = 0;
    token_.TokenIsChar = token_.TokenIsNum = false;
    if (!w) {
      w = &reader_.NextWordRecord(token_.Pos);
      SetText(*w);
      a = &AnswerFor(*w);
    }
    const std::string_view word = w->Cut();
    w = nullptr;
    const std::uint64_t generation = macros_.Generation();
    if (a->simple && (a->noMacro || (a->macro == nullptr && a->Generation() == generation))) {
      // No macro's name whatever the store holds: its answer holds for this generation too.
      if (a->noMacro) a->SetGeneration(generation);
      Settle(*a);
      token_.TokenID = a->facts.TokenID;
      if (token_.TokenID != 0) return expanded;
      ClassifyNonKeyword(*a);
      return expanded;
    }

    if (word.size() > 1) {
      token_.TokenID = a->facts.TokenID;
      if (token_.TokenID == kw::kSHF) token_.TokenShift = true;
      if (token_.TokenID == kw::kALT) token_.TokenAlt = true;
      if (token_.TokenID == kw::kCTL) token_.TokenCtl = true;
      if (!a->noMacro) {
        if (a->Generation() != generation) {
          a->macro = macros_.FindMacroSlotUpper(lang::UpperWord(word).View());
          a->SetGeneration(generation);
          Settle(*a);
        }
        // The throttle's limit only reports: expansion goes on, the statement fails on it.
        if (a->macro && expansions_.Allow(reader_.LineCount(), token_.TokenGroup, reporter_)) {
          ExpandMacro(*a->macro);
          expanded = true;
        }
      }
    }
    const bool modifier =
        token_.TokenID == kw::kSHF || token_.TokenID == kw::kALT || token_.TokenID == kw::kCTL;
    // With a key waiting, a modifier word is delivered as it stands.
    if (!modifier || keys_()) break;
  }
  if (token_.TokenID == 0) ClassifyNonKeyword(*a);
  return expanded;
}

void ThrottleLexer::ReportAboutWord(const std::string& message) const {
  const ThrottleToken& t = token_;
  std::string nearest;
  if (t.TokenID == 0 && !t.TokenIsChar && !t.TokenIsNum && reporter_.Compiling()) {
    std::vector<std::string_view> names;
    for (const lang::KeyName& k : lang::KeyNameTableWithF7(0x83)) names.push_back(k.name);
    for (int i = 0; i <= macros_.MacroTop(); ++i) names.push_back(macros_.At(i).name);
    nearest = lang::NearestName(t.TokenGroup.View(), names);
  }
  if (nearest.empty()) {
    reporter_.ReportError(message);
    return;
  }
  lang::Location where = Where();
  if (where.Known()) where.notes.push_back(lang::Note{where.at, "did you mean " + nearest + "?"});
  reporter_.ReportError(message, where);
}

void ThrottleLexer::GetNextToken() { GetNextTokenHere(); }

void ThrottleLexer::GetTokenAside() {
  if (reference_) {
    reference_->GetNextToken(token_);
    return;
  }
  putBack_ = false;
  aside_ = false;
}

}  // namespace throttle_compiler
