#include "throttle_compiler/key_names.h"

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

// For names of two or more characters: the entries starting with each character, chained in
// table order, so a lookup compares only a handful of names.
struct NameChains {
  std::array<int, 256> first{};
  std::array<int, kKeyNameTable.size()> next{};
};
constexpr NameChains kNameChains = [] {
  NameChains c;
  for (int& v : c.first) v = -1;
  for (int& v : c.next) v = -1;
  std::array<int, 256> last{};
  for (int& v : last) v = -1;
  for (int i = 0; i < static_cast<int>(kKeyNameTable.size()); ++i) {
    const auto name = kKeyNameTable[static_cast<std::size_t>(i)].name;
    if (name.size() < 2) continue;
    const auto ch = static_cast<unsigned char>(name[0]);
    if (last[ch] < 0) {
      c.first[ch] = i;
    } else {
      c.next[static_cast<std::size_t>(last[ch])] = i;
    }
    last[ch] = i;
  }
  return c;
}();
constexpr std::size_t kLongestName = 6;
static_assert([] {
  for (const auto& k : kKeyNameTable)
    if (k.name.size() > kLongestName) return false;
  return true;
}());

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
      k.plain = kUnshiftedChars[s];
      c = k.plain;
    }
    const int code = kSingleCharCode[static_cast<unsigned char>(Upper(c))];
    if (code < 0) return std::nullopt;
    k.code = static_cast<std::uint8_t>(code);
    return k;
  }
  if (word.empty() || word.size() > kLongestName) return std::nullopt;
  for (int i = kNameChains.first[static_cast<unsigned char>(Upper(word[0]))]; i >= 0;
       i = kNameChains.next[static_cast<std::size_t>(i)]) {
    const auto& entry = kKeyNameTable[static_cast<std::size_t>(i)];
    if (EqualUpper(word, entry.name)) {
      k.code = entry.code;
      return k;
    }
  }
  return std::nullopt;
}

}  // namespace throttle
