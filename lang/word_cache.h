#pragma once
// What a lexer worked out about a word, kept for the next time the same word comes: sources
// say the same few hundred words over and over (statement words, controls, macro names, keys),
// and working a word out again means upper-casing it and asking three or four tables. Keyed by
// the word as written, case kept, at most 16 characters. Bounded: when half the places are
// taken it is emptied and fills again, so a file of ever new words costs the same per word as
// one that repeats itself.
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lang/word_key.h"

namespace lang {

template <typename Answer>
class WordCache {
 public:
  static constexpr std::size_t kWordMax = WordKey::kWordMax;
  using Key = WordKey;
  static Key KeyOf(std::string_view word) { return WordKey::Of(word); }
  static Key KeyOfReadable(std::string_view word) { return WordKey::OfReadable(word); }

  // The answer kept for `key`, or nullptr.
  Answer* Find(const Key& key) { return Find(key, key.Hash()); }
  // The same with the key's hash worked out already.
  Answer* Find(const Key& key, std::uint64_t h) {
    if (tags_.empty()) return nullptr;
    const std::uint8_t tag = TagOf(h);
    for (std::size_t at = PlaceOf(h);; at = (at + 1) & kMask) {
      const std::uint8_t t = tags_[at];
      if (t == kFree) return nullptr;
      if (t == tag && places_[at].key == key) return &places_[at].answer;
    }
  }

  // Keeps `answer` for `key` (not kept yet) and returns where it is.
  Answer& Insert(const Key& key, const Answer& answer) { return Insert(key, key.Hash(), answer); }
  Answer& Insert(const Key& key, std::uint64_t h, const Answer& answer) {
    if (tags_.empty() || used_ >= kPlaces / 2) {
      tags_.assign(kPlaces, kFree);
      places_.assign(kPlaces, Place{});
      used_ = 0;
      epoch_ = nextEpoch_.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    std::size_t at = PlaceOf(h);
    while (tags_[at] != kFree) at = (at + 1) & kMask;
    tags_[at] = TagOf(h);
    places_[at] = Place{key, answer};
    ++used_;
    return places_[at].answer;
  }

  // Changes whenever the cache is emptied, so an answer's place kept aside is valid for as
  // long as it stays the same. Unique among all caches; never ~0.
  std::uint64_t Epoch() const { return epoch_; }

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

  // A place of 64 bytes or less starts a cache line of its own, so a probe touches one.
  struct alignas(sizeof(Key) + sizeof(Answer) <= 64 ? 64 : alignof(Answer)) Place {
    Key key;
    Answer answer{};
  };
  std::vector<std::uint8_t> tags_;
  std::vector<Place> places_;
  std::size_t used_ = 0;
  std::uint64_t epoch_ = 0;
  static inline std::atomic<std::uint64_t> nextEpoch_{0};
};

}  // namespace lang
