/*
 * Turns a word into a key code, ignoring the case of letters. A one-character word is first mapped
 * from its shifted to its plain character and then read from an array built at compile time; any
 * other word is compared with the name table entry by entry. A word that matches nothing gives
 * nullopt.
 */
#include "throttle/key_names.h"

namespace throttle {
namespace {

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Single characters are by far the most common keys, so they get a direct table built from
// the name table: -1 where no one-character name exists.
constexpr std::array<int, 256> kSingleCharCode = [] {
  std::array<int, 256> t{};
  for (int& v : t) v = -1;
  for (const auto& k : kKeyNameTable) {
    if (k.name.size() != 1) continue;
    const auto c = static_cast<unsigned char>(k.name[0]);
    // The first entry for a character wins, as it does in the scan for longer names.
    if (t[c] < 0) t[c] = k.code;
  }
  return t;
}();

constexpr bool EveryPlainCharIsAKey() {
  for (char c : kUnshiftedChars)
    if (kSingleCharCode[static_cast<unsigned char>(Upper(c))] < 0) return false;
  return true;
}
static_assert(EveryPlainCharIsAKey());

// Folds only `word`, so `upperName` must already be in upper case.
bool EqualUpper(std::string_view word, std::string_view upperName) {
  if (word.size() != upperName.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Upper(word[i]) != upperName[i]) return false;
  return true;
}

}  // namespace

std::optional<KeyLookup> LookUpKey(std::string_view word) {
  KeyLookup k;
  if (word.size() == 1) {
    char c = word[0];
    if (const auto s = kShiftedChars.find(c); s != std::string_view::npos) {
      k.shifted = true;
      // The two strings are paired by index, so they must stay in step.
      k.plain = kUnshiftedChars[s];
      c = k.plain;
    }
    const int code = kSingleCharCode[static_cast<unsigned char>(Upper(c))];
    if (code < 0) return std::nullopt;
    k.code = static_cast<std::uint8_t>(code);
    return k;
  }
  for (const auto& entry : kKeyNameTable) {
    if (EqualUpper(word, entry.name)) {
      k.code = entry.code;
      return k;
    }
  }
  return std::nullopt;
}

}  // namespace throttle
