#pragma once
// The original kept names, words, lines and messages in length-prefixed strings of at most
// 255 characters; concatenations that would be longer were cut. These helpers keep that.
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kShortStringMax = 255;

inline std::string Short(std::string s) {
  if (s.size() > kShortStringMax) s.resize(kShortStringMax);
  return s;
}

// a + b, cut at 255 characters.
inline std::string Join(std::string_view a, std::string_view b) {
  std::string s;
  s.reserve(a.size() + b.size());
  s.append(a).append(b);
  return Short(std::move(s));
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string UpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Leading spaces and tabs.
inline std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

// Trailing spaces only: a trailing tab stays.
inline std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

}  // namespace platform
