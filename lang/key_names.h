#pragma once
// The key-name lookup both languages share, over the scan code table of scan_codes.h with the
// language's F7 code. Forms of a language's own (raw codes, prefixes) stay in its lexer.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/scan_codes.h"

namespace lang {

struct KeyLookup {
  std::uint8_t code = 0;
  bool shifted = false;  // the character itself implies SHIFT
  char plain = 0;        // for a shifted character, the key's plain character
};

class KeyNames {
 public:
  explicit constexpr KeyNames(std::uint8_t f7Code);

  // `word` as written (case kept). A single character that SHIFT gives becomes its plain key
  // with `shifted`; single letters match either case, as do names. The first entry of a name
  // in table order wins.
  constexpr std::optional<KeyLookup> LookUp(std::string_view word) const;

  static constexpr std::size_t kLongestName = 6;

 private:
  static constexpr char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  std::array<KeyName, kKeyNameCount> table_;
  // Single characters are by far the most common keys: a direct table, -1 for no key.
  std::array<int, 256> singleChar_{};
  // The whole answer for each single character, SHIFT folded in; code -1 for no key.
  struct SingleAnswer {
    int code = -1;
    bool shifted = false;
    char plain = 0;
  };
  std::array<SingleAnswer, 256> single_{};
  // Names of two or more characters: the entries starting with each character, chained in
  // table order, so a lookup compares only a handful of names.
  std::array<int, 256> first_{};
  std::array<int, kKeyNameCount> next_{};
};

constexpr KeyNames::KeyNames(std::uint8_t f7Code) : table_(KeyNameTableWithF7(f7Code)) {
  std::array<int, 256> last{};
  for (int& v : singleChar_) v = -1;
  for (int& v : first_) v = -1;
  for (int& v : next_) v = -1;
  for (int& v : last) v = -1;
  for (int i = 0; i < static_cast<int>(table_.size()); ++i) {
    const auto name = table_[static_cast<std::size_t>(i)].name;
    const auto ch = static_cast<unsigned char>(name[0]);
    if (name.size() == 1) {
      if (singleChar_[ch] < 0) singleChar_[ch] = table_[static_cast<std::size_t>(i)].code;
      continue;
    }
    if (last[ch] < 0) {
      first_[ch] = i;
    } else {
      next_[static_cast<std::size_t>(last[ch])] = i;
    }
    last[ch] = i;
  }
  for (int b = 0; b < 256; ++b) {
    SingleAnswer& a = single_[static_cast<std::size_t>(b)];
    char c = static_cast<char>(b);
    if (const auto s = kShiftedChars.find(c); s != std::string_view::npos) {
      a.shifted = true;
      a.plain = kUnshiftedChars[s];
      c = a.plain;
    }
    a.code = singleChar_[static_cast<unsigned char>(Upper(c))];
  }
}

constexpr std::optional<KeyLookup> KeyNames::LookUp(std::string_view word) const {
  KeyLookup k;
  if (word.size() == 1) {
    const SingleAnswer& a = single_[static_cast<unsigned char>(word[0])];
    if (a.code < 0) return std::nullopt;
    k.code = static_cast<std::uint8_t>(a.code);
    k.shifted = a.shifted;
    k.plain = a.plain;
    return k;
  }
  if (word.empty() || word.size() > kLongestName) return std::nullopt;
  for (int i = first_[static_cast<unsigned char>(Upper(word[0]))]; i >= 0;
       i = next_[static_cast<std::size_t>(i)]) {
    const auto& entry = table_[static_cast<std::size_t>(i)];
    if (entry.name.size() != word.size()) continue;
    bool equal = true;
    for (std::size_t j = 0; j < word.size() && equal; ++j) equal = Upper(word[j]) == entry.name[j];
    if (equal) {
      k.code = entry.code;
      return k;
    }
  }
  return std::nullopt;
}

// A shifted character becomes its plain key, so every plain character must be one.
static_assert([] {
  constexpr KeyNames names{0};
  for (char c : kUnshiftedChars)
    if (!names.LookUp(std::string_view(&c, 1))) return false;
  return true;
}());

}  // namespace lang
