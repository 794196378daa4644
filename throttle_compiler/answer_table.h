#pragma once
// The throttle lexer's answers by word: the word cache's rules (keyed by the word's first 16
// characters, case kept; emptied when half the places are taken; an epoch that changes
// whenever it is), laid out for the lexer's common word. Its places are made with it, and a
// probe compares the keys themselves: a known word is one place read, with no byte of tags and
// no test for places not made yet in front of it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lang/word_key.h"

namespace throttle_compiler {

template <typename Answer>
class AnswerTable {
 public:
  AnswerTable() : places_(new Place[kPlaces]) {}

  // The answer kept for `key` (whose hash is `h`), or nullptr.
  Answer* Find(const lang::WordKey& key, std::uint64_t h) {
    for (std::size_t at = PlaceOf(h);; at = (at + 1) & kMask) {
      Place& p = places_[at];
      if (p.key == key) [[likely]]
        return &p.answer;
      if (p.key.size == kFree) return nullptr;
    }
  }

  // Keeps `answer` for `key` (not kept yet) and returns where it is.
  Answer& Insert(const lang::WordKey& key, std::uint64_t h, const Answer& answer) {
    if (used_ >= kPlaces / 2) {
      for (std::size_t i = 0; i < kPlaces; ++i) places_[i] = Place{};
      used_ = 0;
      epoch_ = NextEpoch();
    }
    std::size_t at = PlaceOf(h);
    while (places_[at].key.size != kFree) at = (at + 1) & kMask;
    places_[at] = Place{key, answer};
    ++used_;
    return places_[at].answer;
  }

  // Changes whenever the table is emptied, so an answer's place kept aside is valid for as
  // long as it stays the same. Unique among all tables; never ~0.
  std::uint64_t Epoch() const { return epoch_; }

 private:
  // Room for a thousand words, which is more than most sources hold.
  static constexpr std::size_t kPlaces = 2048;
  static constexpr std::size_t kMask = kPlaces - 1;
  static constexpr int kPlaceBits = 11;
  static_assert(kPlaces == std::size_t{1} << kPlaceBits);
  // No word is this long: the size of a free place's key.
  static constexpr std::size_t kFree = ~std::size_t{0};
  static std::size_t PlaceOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kPlaceBits));
  }
  static std::uint64_t NextEpoch() { return nextEpoch_.fetch_add(1, std::memory_order_relaxed); }

  // A place of 64 bytes or less starts a cache line of its own, so a probe touches one.
  struct alignas(sizeof(lang::WordKey) + sizeof(Answer) <= 64 ? 64 : alignof(Answer)) Place {
    lang::WordKey key{0, 0, kFree};
    Answer answer{};
  };
  std::unique_ptr<Place[]> places_;
  std::size_t used_ = 0;
  std::uint64_t epoch_ = NextEpoch();
  static inline std::atomic<std::uint64_t> nextEpoch_{0};
};

}  // namespace throttle_compiler
