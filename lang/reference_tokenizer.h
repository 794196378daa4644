#pragma once
// The yardstick for the compile benchmarks: the least a lexer must do with a source file. The
// file is read in 1 MiB blocks, split at blanks and line ends, and every word is looked up once
// in an open-addressed table of the language's keywords. A compiler's bytes per second are judged
// against this on the same text, in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"
#include <cstring>
#include <algorithm>
#include <cstdint>

namespace lang {

class ReferenceTokenizer {
 public:
  // `tables` are keyword texts whose keywords stand between two "/", as both languages write
  // them ("/BTN/", "//T/" for "/T").
  template <typename Rows>
  explicit ReferenceTokenizer(const Rows& tables) {
    for (std::string_view row : tables) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] != '/') continue;
        for (std::size_t j = i + 1; j < row.size() && row[j] != ' '; ++j)
          if (row[j] == '/' && j > i + 1) Insert(row.substr(i + 1, j - i - 1));
      }
    }
  }

  // Runs `compile` and then CountKeywords(path), one right after the other so that both see
  // the machine in the same state (its clock speed wanders from second to second), and gives
  // their times in seconds. The ratio of sums over many rounds is the figure to judge by.
  template <typename Compile>
  std::pair<double, double> TimeSideBySide(Compile&& compile, const std::string& path) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    compile();
    const auto compiled = Clock::now();
    const long hits = CountKeywords(path);
    const auto counted = Clock::now();
    sink_ += hits;
    return {std::chrono::duration<double>(compiled - start).count(),
            std::chrono::duration<double>(counted - compiled).count()};
  }

  // A benchmark's loop over TimeSideBySide: sets the counter times_reference, the compiler's
  // time over the tokenizer's. `state` is the benchmark library's state (left a template so
  // this header needs no benchmark library).
  template <typename State, typename Compile>
  void RunInTurns(State& state, Compile&& compile, const std::string& path) {
    double compiling = 0, counting = 0;
    for (auto _ : state) {
      const auto [c, r] = TimeSideBySide(compile, path);
      compiling += c;
      counting += r;
    }
    state.counters["times_reference"] = compiling / counting;
  }

  // Words of the file at `path` that are keywords; -1 when the file cannot be read. The file
  // is read in blocks of 1 MiB into one buffer, a word cut by a block's end carried over.
  // Out of line and on a 64-byte boundary, so its loops lie the same way in every build of a
  // benchmark: where they happened to land moved its time by up to a quarter from one build to
  // the next, whatever the compiler beside it did.
  [[gnu::noinline, gnu::aligned(64)]] long CountKeywords(const std::string& path) {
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
        if (i == size && n > 0) break;  // may go on in the next block
        if (i > start && Contains(std::string_view(t + start, i - start))) ++hits;
      }
      if (n <= 0) break;
      carried = std::min(size - start, kLongest);
      std::memmove(block_.data(), t + size - carried, carried);
    }
    return hits;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  static constexpr std::size_t kLongest = 256;  // a longer word is no keyword anyway
  static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  static std::size_t Hash(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  void Insert(std::string_view word) {
    if (Contains(word)) return;
    if (slots_.empty()) slots_.assign(1024, std::string());
    for (std::size_t at = Hash(word) & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      if (!slots_[at].empty()) continue;
      slots_[at] = std::string(word);
      return;
    }
  }
  // Open addressing over a power-of-two table at most a quarter full: one hash, one probe.
  bool Contains(std::string_view word) const {
    if (slots_.empty()) return false;
    for (std::size_t at = Hash(word) & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at].empty()) return false;
      if (slots_[at] == word) return true;
    }
  }

  std::vector<std::string> slots_;
  std::vector<char> block_;
  long sink_ = 0;  // keeps the counting from being left out
};

}  // namespace lang
