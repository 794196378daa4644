#include "lang/word_cache.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace lang
