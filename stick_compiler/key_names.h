#pragma once
// Key names and the characters SHIFT gives, as the stick language knows them: the shared
// lookup with F7 at 0x2F.
#include <cstdint>

#include "lang/key_names.h"

namespace stick_compiler {

inline constexpr std::uint8_t kStickF7Code = 0x2F;
inline constexpr lang::KeyNames kKeyNames{kStickF7Code};

// Whether `b` is the code of a key the names give.
constexpr bool IsKeyCode(std::uint8_t b) {
  for (const lang::KeyName& k : lang::KeyNameTableWithF7(kStickF7Code))
    if (k.code == b) return true;
  return false;
}

}  // namespace stick_compiler
