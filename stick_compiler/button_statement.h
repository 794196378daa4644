#pragma once
// BTN: a button, a hat position, an A or T button, or the MT string, in one of five forms.
#include <cstdint>

#include "stick_compiler/key_sequence.h"
#include "stick_compiler/keywords.h"

namespace stick_compiler {

class ButtonStatement {
 public:
  static constexpr int kMaxMultiToggles = 8;
  static constexpr int kMaxToggleStates = 64;
  static constexpr int kFirstToggleVariable = 32;

  ButtonStatement(Lexer& lexer, BlockBuilder& blocks, KeySequence& keys, CompileContext& ctx)
      : lexer_(lexer), blocks_(blocks), keys_(keys), ctx_(ctx) {}

  void Reset() {
    MultiToggleCount = 0;
    ToggleVariable = kFirstToggleVariable;
  }

  // True: the word after the statement is the current token, not taken (see First).
  [[nodiscard]] bool DoButton();

  int MultiToggleCount = 0;
  int ToggleVariable = kFirstToggleVariable;

 private:
  // Each part returns true when it leaves the word after it in hand.
  [[nodiscard, gnu::always_inline]] inline bool DoStdBtn(First first);
  [[nodiscard]] bool DoToggleBtn(First first) {
    if (first == First::kNext) Next();
    if (!Is(kw::kToggle)) return keys_.GetPRStrings(First::kInHand);
    return DoToggles();
  }
  // DoToggleBtn from its first /T on.
  [[nodiscard]] bool DoToggles();
  [[nodiscard]] bool DoUDBtn();
  [[nodiscard]] bool DoDUBtn();
  [[nodiscard]] bool DoUMDBtn();
  [[nodiscard]] bool GetIOPart();
  [[nodiscard]] bool GetUMDPart();
  void InsertStateBytes(int at);

  bool Is(int keyword) const { return lexer_.Is(keyword); }
  void Next() { lexer_.GetNextToken(); }
  void Back() { lexer_.PutTokenBack(); }
  void Take(bool inHand) { keys_.Take(inHand); }

  Lexer& lexer_;
  BlockBuilder& blocks_;
  KeySequence& keys_;
  CompileContext& ctx_;
};

}  // namespace stick_compiler
