#pragma once
// The yardstick for the compile benchmarks: the least a lexer must do with a source file. The
// file is read whole, split at blanks and line ends, and every word is looked up once in a
// hash set of the language's keywords. A compiler's bytes per second are judged against this
// on the same text, in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <utility>
#include <string>
#include <string_view>
#include <unordered_set>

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
          if (row[j] == '/') keywords_.insert(std::string(row.substr(i + 1, j - i - 1)));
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

  // Words of the file at `path` that are keywords; -1 when the file cannot be read.
  long CountKeywords(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    text_.clear();
    char block[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, block, sizeof block);
      if (n <= 0) break;
      text_.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    long hits = 0;
    const std::string_view t = text_;
    std::size_t i = 0;
    while (i < t.size()) {
      while (i < t.size() && IsSeparator(t[i])) ++i;
      const std::size_t start = i;
      while (i < t.size() && !IsSeparator(t[i])) ++i;
      if (i > start && keywords_.contains(t.substr(start, i - start))) ++hits;
    }
    return hits;
  }

 private:
  static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> keywords_;
  std::string text_;
  long sink_ = 0;  // keeps the counting from being left out
};

}  // namespace lang
