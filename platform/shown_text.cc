#include "platform/shown_text.h"

namespace platform {
namespace {

// The length of the UTF-8 character starting `text[i]` when it is a well-formed one that a
// terminal prints, or 0.
std::size_t PrintableUtf8At(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = b(i);
  std::size_t n = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    n = 4;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  // C2 80 .. C2 9F are the C1 controls; E0 and F0 need their second byte high enough not to be
  // a long spelling of a shorter character, F4 low enough to stay below U+110000.
  if (lead == 0xC2 && b(i + 1) < 0xA0) return 0;
  if (lead == 0xE0 && b(i + 1) < 0xA0) return 0;
  if (lead == 0xED && b(i + 1) > 0x9F) return 0;  // surrogates
  if (lead == 0xF0 && b(i + 1) < 0x90) return 0;
  if (lead == 0xF4 && b(i + 1) > 0x8F) return 0;
  return n;
}

std::string Escape(unsigned char c) {
  if (c == '\n') return "\\n";
  if (c == '\r') return "\\r";
  static const char digits[] = "0123456789abcdef";
  return std::string("\\x") + digits[c >> 4] + digits[c & 0xF];
}

template <typename Out>
void Show(std::string_view text, std::size_t bytes, bool keepTabs, Out&& out) {
  std::size_t i = 0;
  while (i < bytes && i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 0x20 && c < 0x7F) || (c == '\t' && keepTabs)) {
      out(text.substr(i, 1), 1);
      ++i;
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t n = PrintableUtf8At(text, i)) {
        out(text.substr(i, n), 1);
        i += n;
        continue;
      }
    }
    const std::string e = Escape(c);
    out(e, e.size());
    ++i;
  }
}

}  // namespace

std::string ShownText(std::string_view text, bool keepTabs) {
  std::string shown;
  shown.reserve(text.size());
  Show(text, text.size(), keepTabs, [&](std::string_view s, std::size_t) { shown += s; });
  return shown;
}

std::string ShownPadding(std::string_view text, std::size_t bytes) {
  std::string pad;
  Show(text, bytes, true, [&](std::string_view s, std::size_t width) {
    if (s == "\t")
      pad += '\t';
    else
      pad.append(width, ' ');
  });
  return pad;
}

}  // namespace platform
