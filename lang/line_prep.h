#pragma once
// Source-line preparation shared by the two lexers.
#include <cstddef>
#include <string>

namespace lang {

enum class Brackets { Mark, Keep };

// Removes a REM comment: a whole-line "REM " or the first " REM " and all after it.
std::string StripRem(const std::string& text);
// One blank between words, none at the ends; with Brackets::Mark every bracket becomes a
// two-character word "@(" "@)" "@{" "@}" (the stick language), with Keep they stay as written.
std::string NormaliseLine(const std::string& text, Brackets brackets);
// The same into `out`, whose storage is reused from line to line.
void NormaliseLineInto(const std::string& text, Brackets brackets, std::string& out);
// The same into a buffer of kPreparedBuffer characters, where it is built (a bracket takes up
// to four before the cut at 255); gives the prepared length.
inline constexpr std::size_t kPreparedBuffer = 4 * 255;
std::size_t NormaliseLineInto(const std::string& text, Brackets brackets, char* out);

}  // namespace lang
