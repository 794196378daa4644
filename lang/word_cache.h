#pragma once
// What a lexer worked out about a word, kept for the next time the same word comes: sources
// say the same few hundred words over and over (statement words, controls, macro names, keys),
// and working a word out again means upper-casing it and asking three or four tables. Keyed by
// the word as written, case kept, at most 16 characters. Bounded: when half the places are
// taken it is emptied and fills again, so a file of ever new words costs the same per word as
// one that repeats itself.
#include <array>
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
    // Well mixed in its top bits, which pick the place and the tag.
    std::uint64_t Hash() const {
      return ((low ^ size) + high * 0xC2B2AE3D27D4EB4Full) * 0x9E3779B97F4A7C15ull;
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
      const Masks& m = kMasks[word.size()];
      k.low &= m.low;
      k.high &= m.high;
      return k;
    } else {
      return KeyOf(word);
    }
  }

  // The answer kept for `key`, or nullptr.
  Answer* Find(const Key& key) {
    if (tags_.empty()) return nullptr;
    const std::uint64_t h = key.Hash();
    const std::uint8_t tag = TagOf(h);
    for (std::size_t at = PlaceOf(h);; at = (at + 1) & kMask) {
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
    const std::uint64_t h = key.Hash();
    std::size_t at = PlaceOf(h);
    while (tags_[at] != kFree) at = (at + 1) & kMask;
    tags_[at] = TagOf(h);
    places_[at] = Place{key, answer};
    ++used_;
    return places_[at].answer;
  }

 private:
  // Room for a thousand words, which is more than most sources hold. The search runs over a
  // byte per place (a few bits of the hash), small enough to stay in the nearest cache, and
  // touches the place itself, key and answer together, once.
  static constexpr std::size_t kPlaces = 2048;
  static constexpr std::size_t kMask = kPlaces - 1;
  static constexpr std::uint8_t kFree = 0;
  static constexpr int kPlaceBits = 11;
  static_assert(kPlaces == std::size_t{1} << kPlaceBits);
  static std::size_t PlaceOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kPlaceBits));
  }
  static std::uint8_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint8_t>(0x80 | ((hash >> (57 - kPlaceBits)) & 0x7F));
  }

  // The bytes of a word of each length, in its two machine words.
  struct Masks {
    std::uint64_t low;
    std::uint64_t high;
  };
  static constexpr std::uint64_t Mask(std::size_t bytes) {
    return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
  }
  static constexpr std::array<Masks, kWordMax + 1> MakeMasks() {
    std::array<Masks, kWordMax + 1> m{};
    for (std::size_t n = 0; n <= kWordMax; ++n) m[n] = {Mask(n), n > 8 ? Mask(n - 8) : 0};
    return m;
  }
  static constexpr std::array<Masks, kWordMax + 1> kMasks = MakeMasks();

  struct Place {
    Key key;
    Answer answer{};
  };
  std::vector<std::uint8_t> tags_;
  std::vector<Place> places_;
  std::size_t used_ = 0;
};

}  // namespace lang
