#include "lang/line_prep.h"

#include "platform/short_string.h"

namespace lang {

using platform::IsBlank;

std::string StripRem(const std::string& text) {
  const std::string t = platform::Join(text, " ");
  const auto found = platform::UpperCase(t).find("REM");
  if (found == std::string::npos) return t;
  const std::size_t p = found + 1;  // counted from 1
  if (p == 1) {
    if (t.size() >= 4 && IsBlank(t[3])) return "";
    return t;
  }
  if (p + 3 <= t.size() && IsBlank(t[p - 2]) && IsBlank(t[p + 2])) return t.substr(0, p - 1);
  return t;
}

std::string NormaliseLine(const std::string& text, Brackets brackets) {
  const std::string t = platform::TrimLeft(StripRem(text));
  std::string out;
  bool separated = false;
  for (char c : t) {
    if (c == '\t') c = ' ';
    if (c == ' ') {
      if (!separated) {
        out += ' ';
        separated = true;
      }
    } else if (brackets == Brackets::Mark && (c == '(' || c == ')' || c == '{' || c == '}')) {
      if (!separated && !out.empty()) out += ' ';
      out += '@';
      out += c;
      out += ' ';
      separated = true;
    } else {
      out += c;
      separated = false;
    }
  }
  return platform::Short(platform::TrimRight(out));
}

}  // namespace lang
