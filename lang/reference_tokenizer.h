#pragma once
// The yardstick for the compile benchmarks: the least a lexer must do with a source file. The
// file is read in 1 MiB blocks, split at blanks and line ends, and every word is looked up once
// in an open-addressed table of the language's keywords. A compiler's bytes per second are judged
// against this on the same text, in the same run.
//
// The counting is compiled on its own, in lang/reference_tokenizer.cc, each function aligned to
// a cache line: compiled into each benchmark's file, its speed moved by a quarter and more with
// nothing but the benchmark's other code changed, as its loops fell differently on the lines.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  long CountKeywords(const std::string& path);

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  static constexpr std::size_t kLongest = 256;  // a longer word is no keyword anyway
  static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  static std::size_t Hash(std::string_view s);
  void Insert(std::string_view word);
  // Open addressing over a power-of-two table at most a quarter full: one hash, one probe.
  bool Contains(std::string_view word) const;

  std::vector<std::string> slots_;
  std::vector<char> block_;
  long sink_ = 0;  // keeps the counting from being left out
};

}  // namespace lang
