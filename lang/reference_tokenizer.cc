/*
 * Counts keywords in a file: reads it in blocks, splits them at separators and looks finished
 * words up in a hash table of strings. Insert and Contains walk the same probe path, so hash, mask
 * and step must stay alike in both. The block buffer is kept between calls.
 */
#include "lang/reference_tokenizer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/unique_fd.h"

namespace lang {

std::size_t ReferenceTokenizer::Hash(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // The table index takes only low bits, so higher ones are folded in.
  return static_cast<std::size_t>(h ^ (h >> 29));
}
void ReferenceTokenizer::Insert(std::string_view word) {
  if (Contains(word)) return;
  if (slots_.empty()) slots_.assign(1024, std::string());
  // The mask needs a power-of-two size; only a free slot ends the search.
  for (std::size_t at = Hash(word) & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
    if (!slots_[at].empty()) continue;
    slots_[at] = std::string(word);
    return;
  }
}
bool ReferenceTokenizer::Contains(std::string_view word) const {
  if (slots_.empty()) return false;
  for (std::size_t at = Hash(word) & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
    if (slots_[at].empty()) return false;
    if (slots_[at] == word) return true;
  }
}

long ReferenceTokenizer::CountKeywords(const std::string& path) {
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return -1;
  if (block_.size() < kBlock + kLongest) block_.resize(kBlock + kLongest);
  long hits = 0;
  std::size_t carried = 0;  // the start of a word cut by the last block's end
  for (;;) {
    const ssize_t n = ::read(fd.Get(), block_.data() + carried, kBlock);
    const std::size_t size = carried + static_cast<std::size_t>(n > 0 ? n : 0);
    const char* t = block_.data();
    std::size_t i = 0, start = 0;
    while (i < size) {
      while (i < size && IsSeparator(t[i])) ++i;
      start = i;
      while (i < size && !IsSeparator(t[i])) ++i;
      // With BT ending one block and N opening the next, carried is 2 and BTN counts once; at end
      // of file n is 0, so the last word still counts.
      if (i == size && n > 0) break;  // may go on in the next block
      if (i > start && Contains(std::string_view(t + start, i - start))) ++hits;
    }
    if (n <= 0) break;
    carried = std::min(size - start, kLongest);
    std::memmove(block_.data(), t + size - carried, carried);
  }
  return hits;
}

}  // namespace lang
