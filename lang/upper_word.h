#pragma once
// A word in upper case for a lookup, on the stack: lookups happen several times a word, and an
// upper-case std::string each time was a heap copy. Longer words than any line can hold take
// the heap. StringHash lets the tables keyed by std::string be asked with a string_view.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lang {

class UpperWord {
 public:
  explicit UpperWord(std::string_view word) {
    char* to = buf_;
    if (word.size() > sizeof buf_) {
      heap_.resize(word.size());
      to = heap_.data();
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char c = word[i];
      to[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    view_ = std::string_view(to, word.size());
  }
  UpperWord(const UpperWord&) = delete;
  UpperWord& operator=(const UpperWord&) = delete;

  std::string_view View() const { return view_; }

 private:
  char buf_[256];
  std::string heap_;
  std::string_view view_;
};

// FNV-1a, inline: the words looked up are a few characters long, where the library's hash
// costs more in its call than in its work.
struct StringHash {
  using is_transparent = void;
  constexpr std::size_t operator()(std::string_view s) const {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

}  // namespace lang
