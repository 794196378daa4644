#include "throttle_compiler/lexer.h"

#include "lang/line_prep.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "throttle_compiler/key_names.h"
#include "throttle_compiler/keywords.h"

namespace throttle {

ThrottleLexer::ThrottleLexer(lang::ErrorReporter& reporter, lang::KeyPending keys,
                             const MacroStore& macros, std::string baseDir)
    : reporter_(reporter), keys_(keys), macros_(macros), baseDir_(std::move(baseDir)) {}

ThrottleLexer::~ThrottleLexer() = default;

void ThrottleLexer::SetSource(std::string sourceName) {
  sourceName_ = std::move(sourceName);
  file_.reset();
  notYetOpened_ = true;
  endOfFile_ = false;
  rest_.clear();
  restPos_ = 0;
  word_.clear();
  lineCount_ = 0;
  putBack_ = false;
  macroExpanded_ = false;
  expansionsThisLine_ = 0;
  Token = ThrottleToken{};
}

std::string ThrottleLexer::NextWord() {
  if (notYetOpened_) {
    notYetOpened_ = false;
    const auto path = platform::FindDosPath(sourceName_, baseDir_);
    if (!path) throw platform::RunError(platform::kFileNotFound, "open " + sourceName_, sourceName_);
    file_ = std::make_unique<platform::TextFileReader>(*path);
    endOfFile_ = false;
    rest_.clear();
    restPos_ = 0;
    putBack_ = false;
    word_.clear();
    lineCount_ = 0;
  }
  while (restPos_ >= rest_.size() && !endOfFile_) {
    std::string line;
    if (!file_ || !file_->ReadLine(line)) {
      endOfFile_ = true;
      word_ = "EOF";
      if (file_) file_->Close();
      file_.reset();
      break;
    }
    rest_ = lang::NormaliseLine(line, lang::Brackets::Keep);
    restPos_ = 0;
    ++lineCount_;
    expansionsThisLine_ = 0;
  }
  if (endOfFile_) return word_;

  const auto blank = rest_.find(' ', restPos_);
  if (blank == std::string::npos) {
    word_.assign(rest_, restPos_, std::string::npos);
    restPos_ = rest_.size();
  } else {
    word_.assign(rest_, restPos_, blank - restPos_);
    restPos_ = blank + 1;
  }
  return word_;
}

void ThrottleLexer::ExpandMacro(const std::string& text) {
  rest_ = platform::Short(text + " " + rest_.substr(restPos_));
  restPos_ = 0;
  macroExpanded_ = true;
  if (++expansionsThisLine_ == kExpansionsPerLine)
    reporter_.ReportError("Macro '" + platform::UpperCase(Token.TokenGroup) +
                          "' Expands Without End");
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

    const std::string word = NextWord();
    Token.TokenGroup = word.substr(0, kTokenMax);

    if (Token.TokenGroup.size() > 1) {
      const KeywordMatch match = KeywordID(platform::UpperCase(Token.TokenGroup));
      Token.TokenID = match.id;
      if (Token.TokenID == kw::Shf) Token.TokenShift = true;
      if (Token.TokenID == kw::Alt) Token.TokenAlt = true;
      if (Token.TokenID == kw::Ctl) Token.TokenCtl = true;
      if (!match.inTable) {
        if (const std::string* text = macros_.FindMacro(Token.TokenGroup)) ExpandMacro(*text);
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
