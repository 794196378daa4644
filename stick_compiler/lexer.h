#pragma once
// Tokens on demand with one token of look-back. Modifier words fold into the word after them;
// macro names are replaced by their text before a word is classified.
#include <cstdint>

#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "stick_compiler/key_names.h"
#include "stick_compiler/keywords.h"
#include "stick_compiler/macro_store.h"
#include "stick_compiler/source_reader.h"
#include "stick_compiler/token.h"

namespace stick_compiler {

class Lexer final : public lang::PositionSource {
 public:
  Lexer(SourceReader& reader, const KeywordIndex& keywords, const MacroStore& macros,
        lang::ErrorReporter& reporter, lang::KeyPending keys);

  // A fresh compilation: no token put back.
  void Reset();
  void GetNextToken();
  void PutTokenBack() { putBack_ = true; }

  const Token& Current() const { return token_; }
  bool Is(int keyword) const { return token_.TokenID == keyword; }
  long LineCount() const override { return reader_.LineCount(); }
  // Where the current token was read.
  lang::Location Where() const override { return reader_.Resolve(token_.Pos); }
  // Where an earlier token was read.
  lang::Location Resolve(const lang::TokenPos& pos) const { return reader_.Resolve(pos); }

 private:
  void GetNewToken();
  void Classify();
  void LookUpKey();

  SourceReader& reader_;
  const KeywordIndex& keywords_;
  const MacroStore& macros_;
  lang::ErrorReporter& reporter_;
  lang::KeyPending keys_;
  Token token_;
  bool putBack_ = false;
  bool macroExpanded_ = false;
  std::uint8_t currentParmID_ = 0;
  lang::ExpansionGuard expansions_;
};

}  // namespace stick_compiler
