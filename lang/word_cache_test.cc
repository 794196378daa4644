#include "lang/word_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace lang {
namespace {

using Cache = WordCache<int>;

// Words that share their first eight characters, differ only in length or in a NUL byte, or
// fill all sixteen places are all told apart.
TEST(WordCache, TellsApartWordsThatLookAlike) {
  const std::vector<std::string> words = {"a",
                                          "A",
                                          std::string("a\0", 2),
                                          std::string("\0", 1),
                                          "",
                                          "KEY1",
                                          "KEY10",
                                          "ABCDEFGH",
                                          "ABCDEFGHI",
                                          "ABCDEFGHJ",
                                          "ABCDEFGHIJKLMNOP",
                                          "ABCDEFGHIJKLMNOQ",
                                          std::string("ABCDEFGH\0", 9)};
  Cache cache;
  for (std::size_t i = 0; i < words.size(); ++i) {
    ASSERT_EQ(cache.Find(Cache::KeyOf(words[i])), nullptr) << i;
    cache.Insert(Cache::KeyOf(words[i]), static_cast<int>(i));
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const int* found = cache.Find(Cache::KeyOf(words[i]));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, static_cast<int>(i));
  }
}

// The word reader's words are loaded whole from a padded buffer; whatever follows the word
// there, the key is the word's own.
TEST(WordCache, AWordReadWholeHasTheKeyOfItsCharacters) {
  char buffer[32];
  for (std::size_t size = 0; size <= 16; ++size) {
    for (char after : {' ', 'x', '\0'}) {
      std::string word(size, 'w');
      for (std::size_t i = 0; i < size; ++i) word[i] = static_cast<char>('a' + i);
      std::fill(std::begin(buffer), std::end(buffer), after);
      word.copy(buffer, size);
      EXPECT_EQ(Cache::KeyOfReadable(std::string_view(buffer, size)), Cache::KeyOf(word))
          << size << " " << int{after};
    }
  }
}

// A source of ever new words fills the cache again and again; each word found is found with
// its own answer.
TEST(WordCache, FillsAgainWhenFullAndNeverAnswersWrongly) {
  Cache cache;
  const int kWords = 5000;
  for (int i = 0; i < kWords; ++i) {
    const std::string w = "W" + std::to_string(i);
    if (cache.Find(Cache::KeyOf(w)) == nullptr) cache.Insert(Cache::KeyOf(w), i);
    // The last word put in is always there.
    ASSERT_NE(cache.Find(Cache::KeyOf(w)), nullptr);
  }
  int kept = 0;
  for (int i = 0; i < kWords; ++i) {
    const int* found = cache.Find(Cache::KeyOf("W" + std::to_string(i)));
    if (!found) continue;
    ++kept;
    EXPECT_EQ(*found, i);
  }
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 1024);
}

// The cache against a plain map under the same rule (emptied when an insert finds half the
// 2048 places taken), on random words that often look alike: same first eight characters,
// other lengths, NUL bytes, all sixteen characters. Every word is asked for after every insert
// in a stretch, and the epoch must change exactly when the map is emptied.
TEST(WordCache, FindsWhatAPlainMapUnderTheSameRuleFinds) {
  std::mt19937 rng(20261221);
  const std::string letters = std::string("AaBb01 /\0", 9);
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    const int size = static_cast<int>(rng() % 17);
    for (int c = 0; c < size; ++c) w.push_back(letters[rng() % letters.size()]);
    words.push_back(w);
  }
  for (int i = 0; i < 600; ++i) words.push_back("W" + std::to_string(i));

  auto less = [](const WordKey& a, const WordKey& b) {
    return std::tie(a.low, a.high, a.size) < std::tie(b.low, b.high, b.size);
  };
  std::map<WordKey, int, decltype(less)> plain(less);
  Cache table;
  std::uint64_t epoch = table.Epoch();
  for (int step = 0; step < 8000; ++step) {
    const WordKey key = WordKey::Of(words[rng() % words.size()]);
    const auto known = plain.find(key);
    int* found = table.Find(key, key.Hash());
    ASSERT_EQ(found != nullptr, known != plain.end()) << step;
    if (found) {
      ASSERT_EQ(*found, known->second) << step;
      continue;
    }
    const bool empties = plain.size() >= 1024;
    if (empties) plain.clear();
    plain.emplace(key, step);
    EXPECT_EQ(table.Insert(key, key.Hash(), step), step) << step;
    ASSERT_EQ(table.Epoch() != epoch, empties) << step;
    epoch = table.Epoch();
    if (step % 500 == 0) {
      for (const std::string& w : words) {
        const WordKey k = WordKey::Of(w);
        const auto m = plain.find(k);
        const int* f = table.Find(k, k.Hash());
        ASSERT_EQ(f != nullptr, m != plain.end()) << step << " " << w;
        if (f) {
          ASSERT_EQ(*f, m->second) << step << " " << w;
        }
      }
    }
  }
}

// Two caches never share an epoch, and neither is ~0, which a memo not written yet holds.
TEST(WordCache, EpochsAreUniqueAndNeverAllOnes) {
  Cache a;
  Cache b;
  EXPECT_NE(a.Epoch(), b.Epoch());
  EXPECT_NE(a.Epoch(), ~std::uint64_t{0});
  EXPECT_NE(b.Epoch(), ~std::uint64_t{0});
}

}  // namespace
}  // namespace lang
