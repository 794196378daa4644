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
    if (tags_.empty()) return nullptr;
    const std::size_t h = key.Hash();
    const std::uint8_t tag = TagOf(h);
    for (std::size_t at = h & kMask;; at = (at + 1) & kMask) {
      const std::uint8_t t = tags_[at];
      if (t == kFree) return nullptr;
      if (t == tag && places_[at].key == key) return &places_[at].answer;
    }
  }

  // Keeps `answer` for `key` (not kept yet) and returns where it is.
  Answer& Insert(const Key& key, const Answer& answer) {
    if (tags_.empty() || used_ >= kPlaces / 2) {
      tags_.assign(kPlaces, kFree);
      places_.assign(kPlaces, Place{});
      used_ = 0;
    }
    const std::size_t h = key.Hash();
    std::size_t at = h & kMask;
    while (tags_[at] != kFree) at = (at + 1) & kMask;
    tags_[at] = TagOf(h);
    places_[at] = Place{key, answer};
    ++used_;
    return places_[at].answer;
  }

  void Clear() {
    tags_.clear();
    places_.clear();
    used_ = 0;
  }

 private:
  // Room for a thousand words, which is more than most sources hold. The search runs over a
  // byte per place (a few bits of the hash), small enough to stay in the nearest cache, and
  // touches the place itself, key and answer together, once.
  static constexpr std::size_t kPlaces = 2048;
  static constexpr std::size_t kMask = kPlaces - 1;
  static constexpr std::uint8_t kFree = 0;
  static std::uint8_t TagOf(std::size_t hash) {
    return static_cast<std::uint8_t>(0x80 | (hash >> 57));
  }

  // The low `bytes` bytes (at most 8) of a machine word.
  static constexpr std::uint64_t Mask(std::size_t bytes) {
    return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
  }

  struct Place {
    Key key;
    Answer answer{};
  };
  std::vector<std::uint8_t> tags_;
  std::vector<Place> places_;
  std::size_t used_ = 0;
};

}  // namespace lang
