#pragma once
// What the two plain lexers (the tests' references) do alike, written as the rules say it: the
// key lookup and the macro lookup. (The count of a line's expansions is lang::ExpansionGuard,
// which both use as the lexers do.)
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/diagnostics.h"
#include "lang/macro_store.h"
#include "lang/plain_word_reader.h"
#include "lang/scan_codes.h"

namespace lang::plain {

// A single character that SHIFT gives becomes its plain key with SHIFT; then the upper-cased
// word is compared with the key names in table order, the first equal one giving the code.
template <class Token>
void LookUpKey(Token& t, std::uint8_t f7Code) {
  std::string g = t.TokenGroup.Str();
  if (g.size() == 1) {
    if (const auto at = kShiftedChars.find(g[0]); at != std::string_view::npos) {
      t.TokenShift = true;
      g = std::string(1, kUnshiftedChars[at]);
      t.TokenGroup.assign(g);
    }
  }
  const std::string upper = UpperCase(g);
  for (const KeyName& k : KeyNameTableWithF7(f7Code)) {
    if (k.name != upper) continue;
    t.TokenCharCode = k.code;
    t.TokenIsChar = true;
    return;
  }
}

// The first slot from 0 to MacroTop whose name is the upper-cased word.
inline const MacroStore::Slot* FindMacro(const MacroStore& macros, const std::string& word) {
  const std::string upper = UpperCase(word);
  for (int i = 0; i <= macros.MacroTop(); ++i)
    if (macros.At(i).name == upper) return &macros.At(i);
  return nullptr;
}

}  // namespace lang::plain
