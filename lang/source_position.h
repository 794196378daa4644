#pragma once
// Where a word of a source came from. Tokens carry the compact TokenPos; a diagnostic carries
// the Location it resolves to: the place in the source, and for a word from a macro's text the
// chain of macros that led there.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/line_prep.h"

namespace lang {

// Cheap enough to copy with every token. Columns are worked out only when a diagnostic asks.
struct TokenPos {
  long line = 0;       // the source line being read when the word was taken
  long offset = 0;     // where the word starts in its prepared line or macro text; -1: line end
  int expansion = -1;  // the WordReader's expansion it came from; -1: the source line itself
};

// A line and column (1-based, in bytes) in a file; column 0 when unknown.
struct FilePlace {
  std::string file;  // the path on disk; empty when there is no file
  long line = 0;
  int column = 0;
};

struct Note {
  FilePlace place;
  std::string text;
};

struct Location {
  FilePlace at;
  std::vector<Note> notes;  // for a word from a macro: outermost macro first
  bool Known() const { return !at.file.empty(); }
};

// What a macro definition needs so that words of its text can be placed in its file: no
// copies, since every definition of every compile gets one. The line itself is read again
// when a diagnostic asks for a column.
struct MacroOrigin {
  const std::string* name = nullptr;  // as stored, upper case
  const std::string* file = nullptr;  // the macro file's path on disk; null when not read from one
  long line = 0;                      // its line in that file
  Brackets brackets = Brackets::Keep;
  std::size_t textOffset = 0;  // where the text starts in the prepared line
};

// The note for a word of macro `o`'s text at `column` of its definition line.
Note MacroNote(const MacroOrigin& o, int column);
// The notes of a chain of macros, outermost first, as a diagnostic shows them: a run of one
// note (a macro naming itself) said once with its count, a long chain cut to its first and
// last few.
std::vector<Note> TidyMacroNotes(std::vector<Note> chain);

// Line `number` of the text file `path` as the lexers read it (at most 255 characters), or
// nothing when the file cannot be read again.
std::optional<std::string> ReadLineOf(const std::string& path, long number);

// The column in `rawLine` of each character of NormaliseLine(rawLine, brackets), 1-based.
std::vector<int> NormalisedColumns(std::string_view rawLine, Brackets brackets);
// The column of the prepared line's character at `offset`; one past the line's end for -1 or
// an offset past the prepared line.
int ColumnAt(std::string_view rawLine, Brackets brackets, long offset);

}  // namespace lang
