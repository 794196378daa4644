#pragma once
// Source-line preparation shared by the two lexers.
#include <cstddef>
#include <string>
#include <string_view>

namespace lang {

enum class Brackets { Mark, Keep };

// A line as the lexers read it: its REM comment removed (a whole-line "REM " or the first
// " REM " and all after it; only the first "REM" of the line is looked at), one blank between
// words, none at the ends, cut at 255 characters; with Brackets::Mark every bracket becomes a
// two-character word "@(" "@)" "@{" "@}" (the stick language), with Keep they stay as written.
std::string NormaliseLine(const std::string& text, Brackets brackets);
// The same into a buffer of kPreparedBuffer characters, where it is built (a bracket takes up
// to four before the cut at 255); gives the prepared length.
inline constexpr std::size_t kPreparedBuffer = 4 * 255;
std::size_t NormaliseLineInto(std::string_view text, Brackets brackets, char* out);
// The same for a line of at most 255 characters whose buffer may be read 16 bytes past its
// end (as the text reader hands lines out): a line that preparing would leave as it is comes
// back itself, uncopied; any other is built into `out` (kPreparedBuffer characters).
std::string_view PrepareLineView(std::string_view text, Brackets brackets, char* out);
// What preparing does to such a line: nothing; only marks its brackets (its words are single
// blanks apart, no REM in it); or everything.
enum class LineShape { kAsIs, kBracketsOnly, kFull };
LineShape ShapeOfLine(std::string_view text, Brackets brackets);

}  // namespace lang
