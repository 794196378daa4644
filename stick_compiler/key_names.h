#pragma once
// Key names and the characters SHIFT gives, as the stick language knows them: the shared
// lookup with F7 at 0x2F.
#include "lang/key_names.h"

namespace stick_compiler {

inline constexpr lang::KeyNames kKeyNames{0x2F};

}  // namespace stick_compiler
