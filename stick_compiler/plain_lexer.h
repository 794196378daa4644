#pragma once
// The stick lexer written straight from the language's rules, step by step, with no caches,
// indexes or views: the reference the compiler's own lexer is held to by the differential tests
// and the fuzz target. It reads the source through the plain word reader, looks keywords up by
// searching the keyword rows, value words by searching the value table, macros by going through
// the slots in order and keys by going through the key names in order. Only tests include it.
#include <memory>
#include <string>

#include "config/tool_config.h"
#include "lang/plain_lexer_parts.h"
#include "lang/plain_word_reader.h"
#include "lang/scan_codes.h"
#include "lang/token_reference.h"
#include "stick_compiler/keywords.h"
#include "stick_compiler/token.h"

namespace stick_compiler {

class PlainLexer final : public lang::TokenReference<Token> {
 public:
  explicit PlainLexer(const lang::ReferenceSetup& s)
      : reader_(lang::Brackets::Mark, s.baseDir),
        macros_(s.macros),
        reporter_(s.reporter),
        keys_(s.keys),
        expansions_(s.macros.Rules().expansion) {
    reader_.Start(s.sourceName);
  }

  static lang::ReferenceLexerFactory<Token> Factory() {
    return [](const lang::ReferenceSetup& s) { return std::make_unique<PlainLexer>(s); };
  }

  void GetNextToken(Token& t) override {
    if (putBack_) {
      putBack_ = false;
      return;
    }
    GetNewToken(t, false);
    if (macroExpanded_) GetNewToken(t, true);
    putBack_ = false;
  }
  void PutTokenBack() override { putBack_ = true; }
  long LineCount() const override { return reader_.LineCount(); }
  lang::Location Resolve(const lang::TokenPos& pos) const override { return reader_.Resolve(pos); }

  // "/" + the upper-cased word + "/" searched in the rows in order; then the value table.
  static int KeywordID(const std::string& word, int& currentParmID) {
    const std::string upper = lang::plain::UpperCase(word);
    const std::string probe = "/" + upper + "/";
    for (int row = 0; row < 8; ++row) {
      const std::string text(KeywordTable[row]);
      const auto at = text.find(probe);
      if (at != std::string::npos) return 16 * row + static_cast<int>(at + 1) / 8;
    }
    currentParmID = config::ParmID(upper);
    return currentParmID > 0 ? kw::kIsParm : 0;
  }

 private:
  // `second`: the read after a macro name, whose token is handed out whatever it is.
  void GetNewToken(Token& t, bool second) {
    macroExpanded_ = false;
    t.TokenShift = t.TokenCtl = t.TokenAlt = false;
    for (;;) {
      t.TokenID = 0;
      t.TokenNumVal = 0;
      t.TokenCharCode = 0;
      t.TokenIsChar = t.TokenIsNum = t.TokenIsRaw = false;
      const std::string group = reader_.NextWord(t.Pos).substr(0, kTokenGroupMax);
      t.TokenGroup.assign(group);
      if (group.size() > 1) {
        t.TokenID = KeywordID(group, currentParmID_);
        if (t.TokenID == kw::kIsParm) t.TokenNumVal = currentParmID_;
        if (t.TokenID == kw::kSHF) t.TokenShift = true;
        if (t.TokenID == kw::kALT) t.TokenAlt = true;
        if (t.TokenID == kw::kCTL) t.TokenCtl = true;
        if (t.TokenID == 0) {
          if (const lang::MacroStore::Slot* m = lang::plain::FindMacro(macros_, group);
              m && expansions_.Allow(reader_.LineCount(), group, reporter_)) {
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
      long value = 0;
      for (char c : g) value = std::min(value * 10 + (c - '0'), 100000L);
      if (value <= 32767) {
        t.TokenIsNum = true;
        t.TokenNumVal = static_cast<int>(value);
      } else if (!macroExpanded_ || second) {
        reporter_.ReportError("Number Exceeds 32767");
      }
    } else if (g.size() == 3 && g[0] == '#' && IsHex(g[1]) && IsHex(g[2])) {
      if (g == "#00") {
        reporter_.ReportError("Can't Use #00 for Raw Data");
      } else {
        t.TokenIsRaw = true;
        t.TokenNumVal = Hex(g[1]) * 16 + Hex(g[2]);
      }
    }
    lang::plain::LookUpKey(t, 0x2F);
  }

  static bool IsHex(char c) {
    return std::string_view("0123456789ABCDEFabcdef").find(c) != std::string_view::npos;
  }
  static int Hex(char c) {
    return static_cast<int>(std::string_view("0123456789ABCDEF").find(lang::plain::Upper(c)));
  }

  lang::plain::WordReader reader_;
  const lang::MacroStore& macros_;
  lang::ErrorReporter& reporter_;
  lang::KeyPending keys_;
  bool putBack_ = false;
  bool macroExpanded_ = false;
  int currentParmID_ = 0;
  lang::ExpansionGuard expansions_;
};

}  // namespace stick_compiler
