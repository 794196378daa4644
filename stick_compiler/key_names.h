#pragma once
// Key names and the characters SHIFT gives, as the stick language knows them: the shared
// scan code table with F7 at 0x2F.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lang/scan_codes.h"

namespace stick_compiler {

inline constexpr auto KeyNameTable = lang::KeyNameTableWithF7(0x2F);

inline constexpr std::string_view ShiftedChars = lang::kShiftedChars;
inline constexpr std::string_view UnshiftedChars = lang::kUnshiftedChars;

// Name lookup by hash; the first entry of a name wins, as a scan in table order would.
class KeyNames {
 public:
  KeyNames();
  // The code of the upper-cased name, if it names a key.
  std::optional<std::uint8_t> Find(const std::string& upperName) const;

 private:
  std::unordered_map<std::string_view, std::uint8_t> byName_;
};

}  // namespace stick_compiler
