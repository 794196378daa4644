#include "throttle_compiler/lexer.h"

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
  macroExpanded_ = false;
  expansions_.Reset();
  token_ = ThrottleToken{};
  reference_.reset();
  if (makeReference_ && !sourceName.empty())
    reference_ = makeReference_(
        lang::ReferenceSetup{reader_.SourceName(), reader_.BaseDir(), macros_, reporter_, keys_});
}

void ThrottleLexer::ExpandMacro(const lang::MacroStore::Slot& macro) {
  reader_.ExpandMacro(macro.text, &macro.origin, macros_.Generation(),
                      static_cast<std::size_t>(&macro - &macros_.At(0)));
  macroExpanded_ = true;
}

ThrottleLexer::WordAnswer ThrottleLexer::WorkOut(std::string_view word) {
  WordAnswer a;
  if (word.size() > 1) {
    const lang::UpperWord upper(word);
    const KeywordMatch match = LookUpKeyword(upper.View());
    a.id = match.id;
    a.inTable = match.inTable;
  }
  bool allDigits = !word.empty();
  for (char c : word) allDigits = allDigits && c >= '0' && c <= '9';
  if (allDigits) {
    // At most 16 digits, so the value fits before it is checked.
    long long value = 0;
    for (char c : word) value = value * 10 + (c - '0');
    a.isNum = true;
    a.tooLarge = value > kLargestNumber;
    a.value = static_cast<int>(a.tooLarge ? kLargestNumber : value);
  }
  if (const auto key = LookUpKey(word)) {
    a.isChar = true;
    a.code = key->code;
    a.shifted = key->shifted;
    a.plain = key->plain;
  }
  a.madeID = word.size() > 1 ? a.id : 0;
  a.simple = a.madeID != kw::kSHF && a.madeID != kw::kALT && a.madeID != kw::kCTL &&
             !(a.madeID == 0 && a.isNum && a.tooLarge);
  a.noMacro = word.size() <= 1 || a.inTable;
  return a;
}

void ThrottleLexer::ReportTooLarge() {
  reporter_.ReportError("Number " + token_.TokenGroup + " Is Larger Than 32767");
}

void ThrottleLexer::ClassifyNonKeyword(const WordAnswer& a) {
  if (a.isNum) {
    token_.TokenIsNum = true;
    if (a.tooLarge) [[unlikely]]
      ReportTooLarge();
    token_.TokenNumVal = a.value;
  }
  // A macro name is looked up as a key too: it matters when GetNextToken hands it out, the
  // first word of a macro's text being a macro name.
  if (!a.isChar) return;
  if (a.shifted) {
    token_.TokenShift = true;
    token_.TokenGroup.assign(1, a.plain);
  }
  token_.TokenCharCode = a.code;
  token_.TokenIsChar = true;
}

void ThrottleLexer::GetNewToken() {
  macroExpanded_ = false;
  token_.TokenShift = token_.TokenCtl = token_.TokenAlt = false;
  WordAnswer* a = nullptr;
  for (;;) {
    token_.TokenID = 0;
    token_.TokenNumVal = 0;
    token_.TokenCharCode = 0;
    token_.TokenIsChar = token_.TokenIsNum = false;

    const lang::WordReader::Word& w = reader_.NextWordRecord(token_.Pos);
    const std::string_view word = w.Cut();
    token_.TokenGroup.AssignReadable(word);
    // A word of a macro text keeps where its answer is, for as long as the cache is not emptied.
    lang::WordReader::Memo* memo = reader_.MemoOf(w);
    if (memo && memo->epoch == answers_.Epoch()) {
      a = static_cast<WordAnswer*>(memo->answer);
    } else {
      a = answers_.Find(w.key, w.hash);
      if (!a) a = &answers_.Insert(w.key, w.hash, WorkOut(word));
      if (memo) {
        memo->answer = a;
        memo->epoch = answers_.Epoch();
      }
    }
    // Most words are known, and no macro's name: the token is the one worked out before.
    if (a->simple &&
        (a->noMacro || (a->macro == nullptr && a->macroGeneration == macros_.Generation()))) {
      token_.TokenID = a->madeID;
      if (a->madeID != 0) return;
      if (a->isNum) {
        token_.TokenIsNum = true;
        token_.TokenNumVal = a->value;
      }
      if (a->isChar) {
        if (a->shifted) {
          token_.TokenShift = true;
          token_.TokenGroup.assign(1, a->plain);
        }
        token_.TokenCharCode = a->code;
        token_.TokenIsChar = true;
      }
      return;
    }

    if (word.size() > 1) {
      token_.TokenID = a->id;
      if (token_.TokenID == kw::kSHF) token_.TokenShift = true;
      if (token_.TokenID == kw::kALT) token_.TokenAlt = true;
      if (token_.TokenID == kw::kCTL) token_.TokenCtl = true;
      if (!a->inTable) {
        if (a->macroGeneration != macros_.Generation()) {
          a->macro = macros_.FindMacroSlotUpper(lang::UpperWord(word).View());
          a->macroGeneration = macros_.Generation();
        }
        // The throttle's limit only reports: expansion goes on, the statement fails on it.
        if (a->macro && expansions_.Allow(reader_.LineCount(), token_.TokenGroup, reporter_))
          ExpandMacro(*a->macro);
      }
    }
    const bool modifier =
        token_.TokenID == kw::kSHF || token_.TokenID == kw::kALT || token_.TokenID == kw::kCTL;
    // With a key waiting, a modifier word is delivered as it stands.
    if (!modifier || keys_()) break;
  }
  if (token_.TokenID == 0) ClassifyNonKeyword(*a);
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

void ThrottleLexer::GetNextToken() {
  if (reference_) [[unlikely]] {
    reference_->GetNextToken(token_);
    return;
  }
  if (putBack_) {
    putBack_ = false;
    return;
  }
  GetNewToken();
  if (macroExpanded_) GetNewToken();
  putBack_ = false;
}

}  // namespace throttle_compiler
