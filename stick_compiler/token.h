#pragma once
// The one current token that every statement compiler reads.
#include <cstdint>
#include <string>

#include "lang/source_position.h"
#include "lang/token_text.h"

namespace stick_compiler {

// What a word makes of a token besides its text and place: in one piece, so that the lexer
// can set it at once from what it kept of the word.
struct TokenFacts {
  int TokenID = 0;      // 0, a keyword number, or kw::kIsParm
  int TokenNumVal = 0;  // the number, the raw code's value, or the configuration value number
  std::uint8_t TokenCharCode = 0;
  bool TokenIsChar = false;
  bool TokenIsNum = false;
  bool TokenIsRaw = false;
  bool TokenShift = false;
  bool TokenCtl = false;
  bool TokenAlt = false;
  // Fills the facts to 16 bytes with no padding at their end, so that setting them is one
  // 16-byte store: copied as 15 bytes they take two overlapping stores, and TokenNumVal, read
  // right after from both, waits for them to reach the cache.
  std::uint8_t unused = 0;
};
static_assert(sizeof(TokenFacts) == 16);

struct Token : TokenFacts {
  lang::TokenText TokenGroup;  // the word as read, case kept, at most 16 characters
  lang::TokenPos Pos;          // where the word was read
};

inline constexpr std::size_t kTokenGroupMax = 16;

}  // namespace stick_compiler
