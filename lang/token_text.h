#pragma once
// The text of a token: a word's first 16 characters, in place. Every word read sets one, and a
// std::string's assignment cost more than the rest of reading the word.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace lang {

class TokenText {
 public:
  static constexpr std::size_t kMax = 16;

  TokenText() = default;
  TokenText(std::string_view word) { assign(word); }  // NOLINT: a word is a token's text

  // `word` cut at 16 characters.
  void assign(std::string_view word) {
    size_ = std::min(word.size(), kMax);
    std::memcpy(chars_, word.data(), size_);
  }
  // A word of at most 16 characters whose 16 characters from its start may all be read (the
  // word reader's words): one fixed-size copy.
  void AssignReadable(std::string_view word) {
    std::memcpy(chars_, word.data(), kMax);
    size_ = word.size();
  }
  void assign(std::size_t count, char c) {
    size_ = std::min(count, kMax);
    std::memset(chars_, c, size_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char& operator[](std::size_t i) { return chars_[i]; }
  char operator[](std::size_t i) const { return chars_[i]; }
  std::string_view View() const { return std::string_view(chars_, size_); }
  operator std::string_view() const { return View(); }  // NOLINT: reads as its text
  std::string Str() const { return std::string(View()); }

  friend bool operator==(const TokenText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const TokenText& a, const TokenText& b) { return a.View() == b.View(); }
  friend std::string operator+(const std::string& a, const TokenText& b) {
    return a + std::string(b.View());
  }
  friend std::string operator+(const TokenText& a, const std::string& b) {
    return std::string(a.View()) + b;
  }
  friend std::ostream& operator<<(std::ostream& os, const TokenText& t) { return os << t.View(); }

 private:
  char chars_[kMax] = {};
  std::size_t size_ = 0;
};

}  // namespace lang
