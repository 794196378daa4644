#include "console/terminal/glyphs.h"

#include <gtest/gtest.h>

#include "console/screen.h"

namespace console {
namespace {

struct GlyphCase {
  std::uint8_t cp437;
  char32_t unicode;
  NarrowGlyph narrow;
};

// The characters the tools' screens use, and a few from each range.
constexpr GlyphCase kGlyphs[] = {
    {cp437::kVertical, U'│', {'x', true}},
    {cp437::kTopRight, U'┐', {'k', true}},
    {cp437::kBottomLeft, U'└', {'m', true}},
    {cp437::kHorizontal, U'─', {'q', true}},
    {cp437::kBottomRight, U'┘', {'j', true}},
    {cp437::kTopLeft, U'┌', {'l', true}},
    {cp437::kLightShade, U'░', {'a', true}},
    {0xB1, U'▒', {'a', true}},
    {cp437::kDarkShade, U'▓', {'a', true}},
    {0xDB, U'█', {'0', true}},
    {0xC5, U'┼', {'n', true}},
    {0xC3, U'├', {'t', true}},
    {0xB4, U'┤', {'u', true}},
    {0xC1, U'┴', {'v', true}},
    {0xC2, U'┬', {'w', true}},
    {0xC9, U'╔', {'l', true}},
    {0xBC, U'╝', {'j', true}},
    {0xCD, U'═', {'q', true}},
    {' ', U' ', {' ', false}},
    {'A', U'A', {'A', false}},
    {'~', U'~', {'~', false}},
    {0x00, U' ', {' ', false}},
    {0x01, U'☺', {'?', false}},
    {0x10, U'►', {'+', true}},
    {0x7F, U'⌂', {'?', false}},
    {0x80, U'Ç', {'C', false}},
    {0x82, U'é', {'e', false}},
    {0xA5, U'Ñ', {'N', false}},
    {0xE1, U'ß', {'?', false}},
    {0xF8, U'°', {'f', true}},
    {0xFE, U'■', {'0', true}},
    {0xFF, U'\u00A0', {' ', false}},
};

TEST(TerminalGlyphs, CodePageCharactersAndTheirStandIns) {
  for (const auto& g : kGlyphs) {
    SCOPED_TRACE(static_cast<int>(g.cp437));
    EXPECT_EQ(Cp437ToUnicode(g.cp437), g.unicode);
    EXPECT_EQ(NarrowGlyphOf(g.cp437), g.narrow);
  }
}

TEST(TerminalGlyphs, EveryCodeComesBackFromItsUnicodeForm) {
  // Starts at 1 because code 0 shows as a blank, and U+0020 can lead back to only one code, 32.
  // Code 255 passes since its form is U+00A0.
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(c))), c);
  }
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

TEST(TerminalGlyphs, EveryBoxCharacterHasALineDrawingStandIn) {
  for (int c = 0xB3; c <= 0xDA; ++c) {
    SCOPED_TRACE(c);
    const NarrowGlyph g = NarrowGlyphOf(static_cast<std::uint8_t>(c));
    EXPECT_TRUE(g.acs);
    // The eleven letters are the ACS keys for corners, lines, tees and the cross, so double frames
    // must fall back to single ones.
    EXPECT_NE(std::string("lkmjqxntuvw").find(g.ch), std::string::npos);
  }
}

}  // namespace
}  // namespace console
