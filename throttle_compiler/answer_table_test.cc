#include "throttle_compiler/answer_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace throttle_compiler {
namespace {

using Key = lang::WordKey;

// The table against a plain map under the same rule (emptied when an insert finds half the
// 2048 places taken), on random words that often look alike: same first eight characters,
// other lengths, NUL bytes, all sixteen characters. Every word is asked for after every insert
// in a stretch, and the epoch must change exactly when the map is emptied.
TEST(AnswerTable, FindsWhatAPlainMapUnderTheSameRuleFinds) {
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

  auto less = [](const Key& a, const Key& b) {
    return std::tie(a.low, a.high, a.size) < std::tie(b.low, b.high, b.size);
  };
  std::map<Key, int, decltype(less)> plain(less);
  AnswerTable<int> table;
  std::uint64_t epoch = table.Epoch();
  for (int step = 0; step < 8000; ++step) {
    const Key key = Key::Of(words[rng() % words.size()]);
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
        const Key k = Key::Of(w);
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

// Two tables never share an epoch, and neither is ~0, which a memo not written yet holds.
TEST(AnswerTable, EpochsAreUniqueAndNeverAllOnes) {
  AnswerTable<int> a;
  AnswerTable<int> b;
  EXPECT_NE(a.Epoch(), b.Epoch());
  EXPECT_NE(a.Epoch(), ~std::uint64_t{0});
  EXPECT_NE(b.Epoch(), ~std::uint64_t{0});
}

}  // namespace
}  // namespace throttle_compiler
