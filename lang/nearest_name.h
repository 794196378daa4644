#pragma once
// "Did you mean ...?" for a word no table knows: the known name closest to it, letters in any
// case, by the number of characters put in, left out, changed or swapped with their neighbour.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lang {

// The distance between two words, each at most 16 characters (longer ones are cut).
inline std::size_t EditDistance(std::string_view a, std::string_view b) {
  constexpr std::size_t kMax = 16;
  a = a.substr(0, kMax);
  b = b.substr(0, kMax);
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  std::size_t d[kMax + 1][kMax + 1];
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = up(a[i - 1]) == up(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && up(a[i - 1]) == up(b[j - 2]) && up(a[i - 2]) == up(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The name of `names` nearest to `word`, the first of equals; "" when none is near enough to
// be what was meant (one slip in a word of up to four characters, two in a longer one), or
// when the word has fewer than three characters.
inline std::string NearestName(std::string_view word, const std::vector<std::string_view>& names) {
  if (word.size() < 3) return {};
  const std::size_t most = word.size() <= 4 ? 1 : 2;
  std::string best;
  std::size_t bestDistance = most + 1;
  for (std::string_view name : names) {
    if (name.size() < 2) continue;
    const std::size_t d = EditDistance(word, name);
    if (d == 0 || d >= bestDistance) continue;
    bestDistance = d;
    best = std::string(name);
  }
  return best;
}

}  // namespace lang
