#pragma once
// The one current token that every statement compiler reads.
#include <cstdint>
#include <string>

#include "lang/source_position.h"
#include "lang/token_text.h"

namespace stick_compiler {

struct Token {
  lang::TokenText TokenGroup;  // the word as read, case kept, at most 16 characters
  int TokenID = 0;             // 0, a keyword number, or kw::kIsParm
  bool TokenIsChar = false;
  std::uint8_t TokenCharCode = 0;
  bool TokenIsNum = false;
  int TokenNumVal = 0;  // the number, the raw code's value, or the configuration value number
  bool TokenShift = false;
  bool TokenCtl = false;
  bool TokenAlt = false;
  bool TokenIsRaw = false;
  lang::TokenPos Pos;  // where the word was read
};

inline constexpr std::size_t kTokenGroupMax = 16;

}  // namespace stick_compiler
