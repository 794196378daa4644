#pragma once
// The throttle lexer written straight from the language's rules, step by step, with no caches,
// indexes or views: the reference the compiler's own lexer is held to by the differential tests
// and the fuzz target. Keywords are found by searching the keyword text, macros by going through
// the slots in order, keys by going through the key names in order. Only tests include it.
#include <memory>
#include <string>

#include "lang/plain_lexer_parts.h"
#include "lang/plain_word_reader.h"
#include "lang/scan_codes.h"
#include "lang/token_reference.h"
#include "throttle_compiler/keywords.h"
#include "throttle_compiler/lexer.h"

namespace throttle_compiler {

class PlainLexer final : public lang::TokenReference<ThrottleToken> {
 public:
  explicit PlainLexer(const lang::ReferenceSetup& s)
      : reader_(lang::Brackets::Keep, s.baseDir),
        macros_(s.macros),
        reporter_(s.reporter),
        keys_(s.keys),
        expansions_(s.macros.Rules().expansion) {
    reader_.Start(s.sourceName);
  }

  static lang::ReferenceLexerFactory<ThrottleToken> Factory() {
    return [](const lang::ReferenceSetup& s) { return std::make_unique<PlainLexer>(s); };
  }

  void GetNextToken(ThrottleToken& t) override {
    if (putBack_) {
      putBack_ = false;
      return;
    }
    GetNewToken(t);
    if (macroExpanded_) GetNewToken(t);
    putBack_ = false;
  }
  void PutTokenBack() override { putBack_ = true; }
  long LineCount() const override { return reader_.LineCount(); }
  lang::Location Resolve(const lang::TokenPos& pos) const override { return reader_.Resolve(pos); }

 private:
  void GetNewToken(ThrottleToken& t) {
    macroExpanded_ = false;
    t.TokenShift = t.TokenCtl = t.TokenAlt = false;
    for (;;) {
      t.TokenID = 0;
      t.TokenNumVal = 0;
      t.TokenCharCode = 0;
      t.TokenIsChar = t.TokenIsNum = false;
      const std::string group = reader_.NextWord(t.Pos).substr(0, 16);
      t.TokenGroup.assign(group);
      if (group.size() > 1) {
        const std::string u = lang::plain::UpperCase(group);
        const std::string text(kKeywordTable);
        const bool inText = text.find(u) != std::string::npos;
        if (inText) {
          const auto at = text.find("/" + u + "/");
          t.TokenID = at == std::string::npos ? 0 : static_cast<int>(at + 1) / 6;
        }
        if (t.TokenID == kw::kSHF) t.TokenShift = true;
        if (t.TokenID == kw::kALT) t.TokenAlt = true;
        if (t.TokenID == kw::kCTL) t.TokenCtl = true;
        if (!inText) {
          if (const lang::MacroStore::Slot* m = lang::plain::FindMacro(macros_, u)) {
            expansions_.Allow(reader_.LineCount(), group, reporter_);
            reader_.ExpandMacro(m->text, &m->origin);
            macroExpanded_ = true;
          }
        }
      }
      if (keys_()) break;
      if (t.TokenID != kw::kSHF && t.TokenID != kw::kALT && t.TokenID != kw::kCTL) break;
    }
    if (t.TokenID != 0) return;
    const std::string g = t.TokenGroup.Str();
    if (!g.empty() && g.find_first_not_of("0123456789") == std::string::npos) {
      long long value = std::stoll(g);
      t.TokenIsNum = true;
      if (value > 32767) {
        reporter_.ReportError("Number " + g + " Is Larger Than 32767");
        value = 32767;
      }
      t.TokenNumVal = static_cast<int>(value);
    }
    lang::plain::LookUpKey(t, 0x83);
  }

  lang::plain::WordReader reader_;
  const lang::MacroStore& macros_;
  lang::ErrorReporter& reporter_;
  lang::KeyPending keys_;
  bool putBack_ = false;
  bool macroExpanded_ = false;
  lang::ExpansionGuard expansions_;
};

}  // namespace throttle_compiler
