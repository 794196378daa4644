#pragma once
// The statement loop over a whole source, and the directives RATE, USE, SWAPTG and MDEF.
#include <functional>

#include "lang/key_pending.h"
#include "stick_compiler/analog_statement.h"
#include "stick_compiler/button_statement.h"
#include "stick_compiler/key_sequence.h"
#include "stick_compiler/macro_store.h"

namespace stick_compiler {

class StatementLoop {
 public:
  StatementLoop(Lexer& lexer, BlockBuilder& blocks, KeySequence& keys, ButtonStatement& buttons,
                AnalogStatement& analog, MacroStore& macros, const SourceReader& reader,
                lang::KeyPending keySource, CompileContext& ctx)
      : lexer_(lexer),
        blocks_(blocks),
        keys_(keys),
        buttons_(buttons),
        analog_(analog),
        macros_(macros),
        reader_(reader),
        keySource_(keySource),
        ctx_(ctx) {}

  // Until EOF, the first error, or a key press after a statement.
  void FetchNext();
  void DoRate();
  // `message` about the word in hand, with what it was probably meant to be when it is near
  // a known word.
  void ReportWithSuggestion(const std::string& message);
  void DoUse();
  // Block 98: the mouse driver for the HBX throttle.
  void BuildMouseBlock(int driver);

  // Called after each statement with the line its keyword stood on.
  std::function<void(long line, bool end)> onStatement;

 private:
  void DoMouseType();

  Lexer& lexer_;
  BlockBuilder& blocks_;
  KeySequence& keys_;
  ButtonStatement& buttons_;
  AnalogStatement& analog_;
  MacroStore& macros_;
  const SourceReader& reader_;
  lang::KeyPending keySource_;
  CompileContext& ctx_;
};

inline constexpr int kMouseBlock = 98;

}  // namespace stick_compiler
