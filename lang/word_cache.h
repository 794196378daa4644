#pragma once
// What a lexer worked out about a word, kept for the next time the same word comes: sources
// say the same few hundred words over and over (statement words, controls, macro names, keys),
// and working a word out again means upper-casing it and asking three or four tables. Keyed by
// the word as written, case kept, at most 16 characters. Bounded: when half the places are
// taken it is emptied and fills again, so a file of ever new words costs the same per word as
// one that repeats itself.
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lang {

template <typename Answer>
class WordCache {
 public:
  static constexpr std::size_t kWordMax = 16;

  // The word's characters in two machine words, zero-padded, and its length: comparing two
  // words is three comparisons.
  struct Key {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::size_t size = 0;
    bool operator==(const Key&) const = default;
    std::size_t Hash() const {
      std::uint64_t h = (low ^ size) * 0x9E3779B97F4A7C15ull;
      h ^= high * 0xC2B2AE3D27D4EB4Full;
      return static_cast<std::size_t>(h ^ (h >> 31));
    }
  };

  // The key of a word of at most 16 characters.
  static Key KeyOf(std::string_view word) {
    Key k;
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
  static Key KeyOfReadable(std::string_view word) {
    Key k;
    k.size = word.size();
    std::memcpy(&k.low, word.data(), 8);
    std::memcpy(&k.high, word.data() + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
      k.low &= Mask(word.size());
      k.high &= word.size() > 8 ? Mask(word.size() - 8) : 0;
      return k;
    } else {
      return KeyOf(word);
    }
  }

  // The answer kept for `key`, or nullptr.
  Answer* Find(const Key& key) {
    if (keys_.empty()) return nullptr;
    for (std::size_t at = key.Hash() & kMask;; at = (at + 1) & kMask) {
      const Key& k = keys_[at];
      if (k.size == kFree) return nullptr;
      if (k == key) return &answers_[at];
    }
  }

  // Keeps `answer` for `key` (not kept yet) and returns where it is.
  Answer& Insert(const Key& key, const Answer& answer) {
    if (keys_.empty() || used_ >= kPlaces / 2) {
      keys_.assign(kPlaces, Key{0, 0, kFree});
      answers_.assign(kPlaces, Answer{});
      used_ = 0;
    }
    std::size_t at = key.Hash() & kMask;
    while (keys_[at].size != kFree) at = (at + 1) & kMask;
    keys_[at] = key;
    answers_[at] = answer;
    ++used_;
    return answers_[at];
  }

  void Clear() {
    keys_.clear();
    answers_.clear();
    used_ = 0;
  }

 private:
  // Room for a thousand words, which is more than most sources hold; the keys apart from the
  // answers, so the search runs over a table that stays in the nearest cache.
  static constexpr std::size_t kPlaces = 2048;
  static constexpr std::size_t kMask = kPlaces - 1;
  static constexpr std::size_t kFree = ~std::size_t{0};

  // The low `bytes` bytes (at most 8) of a machine word.
  static constexpr std::uint64_t Mask(std::size_t bytes) {
    return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
  }

  std::vector<Key> keys_;  // kFree as the size of a free place
  std::vector<Answer> answers_;
  std::size_t used_ = 0;
};

}  // namespace lang
