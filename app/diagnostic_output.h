#pragma once
// How --compile tells an error: as compilers do, for editors to jump to it, or in the words
// the screens show.
#include <ostream>
#include <string>

#include "lang/diagnostics.h"

namespace app {

enum class DiagnosticStyle { Located, Original };

// FILE:LINE:COL: error: MESSAGE, the line and a caret under the word, then for a word from a
// macro one note per macro with its line and caret. A file error names its file; an error
// with no place names `program`, or `sourcePath` when the compile had begun.
void WriteLocated(const lang::Diagnostic& d, const std::string& program,
                  const std::string& sourcePath, std::ostream& err);

// A path as a user would type it: "./JET1.K7R" is "JET1.K7R".
std::string DisplayPath(const std::string& path);

}  // namespace app
