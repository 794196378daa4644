#pragma once
// What a lexer worked out about a word, kept for the next time the same word comes: sources
// say the same few hundred words over and over (statement words, controls, macro names, keys),
// and working a word out again means upper-casing it and asking three or four tables. Keyed by
// the word as written, case kept, at most 16 characters. Bounded: when half the places are
// taken it is emptied and fills again, so a file of ever new words costs the same per word as
// one that repeats itself.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lang {

template <typename Answer>
class WordCache {
 public:
  static constexpr std::size_t kWordMax = 16;

  // The answer kept for `word`, or nullptr. Longer words are never kept.
  Answer* Find(std::string_view word) {
    if (word.size() > kWordMax || places_.empty()) return nullptr;
    const Key key = KeyOf(word);
    for (std::size_t at = key.Hash() & kMask;; at = (at + 1) & kMask) {
      Place& p = places_[at];
      if (!p.used) return nullptr;
      if (p.key == key) return &p.answer;
    }
  }

  // Keeps `answer` for `word` (not kept yet, at most 16 characters) and returns where it is.
  Answer& Insert(std::string_view word, const Answer& answer) {
    if (places_.empty() || used_ >= kPlaces / 2) {
      places_.assign(kPlaces, Place{});
      used_ = 0;
    }
    const Key key = KeyOf(word);
    std::size_t at = key.Hash() & kMask;
    while (places_[at].used) at = (at + 1) & kMask;
    places_[at] = Place{key, true, answer};
    ++used_;
    return places_[at].answer;
  }

  void Clear() {
    places_.clear();
    used_ = 0;
  }

 private:
  static constexpr std::size_t kPlaces = 4096;
  static constexpr std::size_t kMask = kPlaces - 1;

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

  struct Place {
    Key key;
    bool used = false;
    Answer answer{};
  };
  std::vector<Place> places_;
  std::size_t used_ = 0;
};

}  // namespace lang
