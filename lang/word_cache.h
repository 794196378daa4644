#pragma once
// What a lexer worked out about a word, kept for the next time the same word comes: sources
// say the same few hundred words over and over (statement words, controls, macro names, keys),
// and working a word out again means upper-casing it and asking three or four tables. Keyed by
// the word as written, case kept, at most 16 characters. Bounded: when half the places are
// taken it is emptied and fills again, so a file of ever new words costs the same per word as
// one that repeats itself.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "lang/word_key.h"

namespace lang {

template <typename Answer>
class WordCache {
 public:
  static constexpr std::size_t kWordMax = WordKey::kWordMax;
  using Key = WordKey;
  static Key KeyOf(std::string_view word) { return WordKey::Of(word); }
  static Key KeyOfReadable(std::string_view word) { return WordKey::OfReadable(word); }

  WordCache() { Empty(); }
  WordCache(const WordCache&) = delete;
  WordCache& operator=(const WordCache&) = delete;

  // The answer kept for `key`, or nullptr.
  Answer* Find(const Key& key) { return Find(key, key.Hash()); }
  // The same with the key's hash worked out already.
  Answer* Find(const Key& key, std::uint64_t h) {
    // In bytes from the table's start: a place is read at the start plus this, unscaled.
    std::size_t at = OffsetOf(h);
    // A free place's size is no word's, so the key alone tells a word's place from a free
    // one, and from another word's.
    while (!(PlaceAt(at).key.low == key.low && PlaceAt(at).key.high == key.high &&
             PlaceAt(at).key.size == key.size))
      [[unlikely]] {
        if (PlaceAt(at).key.size == kFreeSize) return nullptr;
        at = (at + sizeof(Place)) & kOffsetMask;
      }
    return &PlaceAt(at).answer;
  }

  // Keeps `answer` for `key` (not kept yet) and returns where it is.
  Answer& Insert(const Key& key, const Answer& answer) { return Insert(key, key.Hash(), answer); }
  Answer& Insert(const Key& key, std::uint64_t h, const Answer& answer) {
    if (used_ >= kPlaces / 2) Empty();
    std::size_t at = OffsetOf(h);
    while (PlaceAt(at).key.size != kFreeSize) at = (at + sizeof(Place)) & kOffsetMask;
    Place& p = PlaceAt(at);
    p.key = key;
    p.answer = answer;
    ++used_;
    return p.answer;
  }

  // Changes whenever the cache is emptied, so an answer's place kept aside is valid for as
  // long as it stays the same. Unique among all caches; never ~0.
  std::uint64_t Epoch() const { return epoch_; }

 private:
  // Room for a thousand words, which is more than most sources hold. A probe compares the
  // word's key with the place's at once, and touches the place itself, key and answer
  // together: most words are found at their first place, and a probe for a word not kept
  // ends at the first free place, which at most half full is near.
  static constexpr std::size_t kPlaces = 2048;
  static constexpr std::size_t kMask = kPlaces - 1;
  static constexpr int kPlaceBits = 11;
  static_assert(kPlaces == std::size_t{1} << kPlaceBits);
  static constexpr std::size_t kFreeSize = ~std::size_t{0};
  static_assert(kFreeSize > kWordMax);

  // A place of 64 bytes or less starts a cache line of its own, so a probe touches one.
  struct alignas(sizeof(Key) + sizeof(Answer) <= 64 ? 64 : alignof(Answer)) Place {
    Key key;
    Answer answer{};
  };
  static_assert(std::has_single_bit(sizeof(Place)));
  // Where the place for `hash` (its top bits) starts, in bytes from the table's start.
  static constexpr int kPlaceShift = std::countr_zero(sizeof(Place));
  static constexpr std::size_t kOffsetMask = kMask << kPlaceShift;
  static std::size_t OffsetOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kPlaceBits - kPlaceShift)) & kOffsetMask;
  }
  Place& PlaceAt(std::size_t offset) {
    return *reinterpret_cast<Place*>(reinterpret_cast<char*>(places_.get()) + offset);
  }

  void Empty() {
    for (std::size_t i = 0; i < kPlaces; ++i) places_[i].key.size = kFreeSize;
    used_ = 0;
    epoch_ = nextEpoch_.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  std::unique_ptr<Place[]> places_{new Place[kPlaces]};
  std::size_t used_ = 0;
  std::uint64_t epoch_ = 0;
  static inline std::atomic<std::uint64_t> nextEpoch_{0};
};

}  // namespace lang
