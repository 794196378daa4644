#pragma once
// A word of at most 16 characters as two machine words, zero-padded, and its length: comparing
// two words is three comparisons, and its hash is two multiplications. The word reader works
// out the key of every word of a line at once, the lexers' word caches are keyed by it.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lang {
namespace word_key_detail {

// The bytes of a word of each length, in its two machine words.
struct Masks {
  std::uint64_t low;
  std::uint64_t high;
};
constexpr std::uint64_t Mask(std::size_t bytes) {
  return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
}
constexpr std::array<Masks, 17> MakeMasks() {
  std::array<Masks, 17> m{};
  for (std::size_t n = 0; n <= 16; ++n) m[n] = {Mask(n), n > 8 ? Mask(n - 8) : 0};
  return m;
}
inline constexpr std::array<Masks, 17> kMasks = MakeMasks();

}  // namespace word_key_detail

struct WordKey {
  static constexpr std::size_t kWordMax = 16;

  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::size_t size = 0;
  bool operator==(const WordKey&) const = default;
  // Well mixed in its top bits, which pick a cache's place and tag.
  std::uint64_t Hash() const {
    return ((low ^ size) + high * 0xC2B2AE3D27D4EB4Full) * 0x9E3779B97F4A7C15ull;
  }

  // The key of a word of at most 16 characters.
  static WordKey Of(std::string_view word) {
    WordKey k;
    k.size = word.size();
    // A byte at a time: words are a few characters, where a library copy costs its call.
    for (std::size_t i = 0; i < word.size() && i < 8; ++i)
      k.low |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i])) << (8 * i);
    for (std::size_t i = 8; i < word.size(); ++i)
      k.high |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i])) << (8 * (i - 8));
    return k;
  }
  // The same for a word of at most 16 characters whose 16 characters from its start may all
  // be read (the word reader's words): two loads and two masks.
  static WordKey OfReadable(std::string_view word) {
    if constexpr (std::endian::native == std::endian::little) {
      WordKey k;
      k.size = word.size();
      std::memcpy(&k.low, word.data(), 8);
      std::memcpy(&k.high, word.data() + 8, 8);
      const word_key_detail::Masks& m = word_key_detail::kMasks[word.size()];
      k.low &= m.low;
      k.high &= m.high;
      return k;
    } else {
      return Of(word);
    }
  }
};

}  // namespace lang
