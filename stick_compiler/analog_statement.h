#pragma once
// The eight analog controls: a type number, then zone counts and the keys of the zones.
#include <cstdint>

#include "stick_compiler/key_sequence.h"

namespace stick_compiler {

class AnalogStatement {
 public:
  AnalogStatement(Lexer& lexer, BlockBuilder& blocks, KeySequence& keys, CompileContext& ctx)
      : lexer_(lexer), blocks_(blocks), keys_(keys), ctx_(ctx) {}

  // With the control's keyword as the current token.
  void DoAnalog();

  int AnalogType = 0;

 private:
  struct Form {
    std::uint8_t control;
    int numbers;
    int keys;  // 0: as many as the numbers add up to
    bool reverse;
    bool halve;
    int firstLimit;  // the largest first number that still fits its byte as written
  };

  void GenAnalogType();
  void GenBipolar(std::uint8_t bit, std::uint8_t control);
  void GenUnipolar(std::uint8_t bit, std::uint8_t control);
  void GenThrottle(std::uint8_t bit, std::uint8_t control);
  void GenAnalog(const Form& form);
  void ReverseKeys(int after);

  Lexer& lexer_;
  BlockBuilder& blocks_;
  KeySequence& keys_;
  CompileContext& ctx_;
};

}  // namespace stick_compiler
