#pragma once
// Key names and characters of the throttle language: the shared scan code table with F7 at
// its whole make code 0x83.
#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/scan_codes.h"

namespace throttle {

// Searched in order; the first equal name wins.
inline constexpr auto kKeyNameTable = lang::KeyNameTableWithF7(0x83);

inline constexpr std::string_view kShiftedChars = lang::kShiftedChars;
inline constexpr std::string_view kUnshiftedChars = lang::kUnshiftedChars;

struct KeyLookup {
  std::uint8_t code = 0;
  bool shifted = false;  // the character itself implies SHIFT
  char plain = 0;        // for a shifted character, the key's plain character
};

// `word` as written (case kept). Single characters that SHIFT gives become their plain key
// with `shifted`; names match in any case.
std::optional<KeyLookup> LookUpKey(std::string_view word);

}  // namespace throttle
