#pragma once
// Code page 437 characters as a terminal can show them: their Unicode forms for a UTF-8
// locale, and for any other locale the line-drawing set (ACS) or a plain ASCII stand-in.
#include <cstdint>

namespace console {

// The Unicode form of a code page 437 character as the PC text screen shows it (the control
// range as its glyphs, 0 as a blank).
char32_t Cp437ToUnicode(std::uint8_t ch);
// The code page 437 code of a Unicode character, or -1 when it has none.
int UnicodeToCp437(char32_t c);

struct NarrowGlyph {
  char ch;
  // `ch` names an entry of the terminal's line-drawing set (the curses ACS map key, e.g. 'l'
  // for the upper-left corner), not a character.
  bool acs;
  bool operator==(const NarrowGlyph&) const = default;
};
// The stand-in outside a UTF-8 locale: frames, shades and blocks from the line-drawing set,
// accented letters as their base letter, ASCII as itself, anything else '?'.
NarrowGlyph NarrowGlyphOf(std::uint8_t ch);

}  // namespace console
