#pragma once
// Key names and characters of the throttle language: the shared lookup with F7 at its whole
// make code 0x83.
#include <optional>
#include <string_view>

#include "lang/key_names.h"

namespace throttle_compiler {

inline constexpr lang::KeyNames kKeyNames{0x83};

using KeyLookup = lang::KeyLookup;

// `word` as written (case kept). Single characters that SHIFT gives become their plain key
// with `shifted`; names match in any case.
inline std::optional<KeyLookup> LookUpKey(std::string_view word) { return kKeyNames.LookUp(word); }

}  // namespace throttle_compiler
