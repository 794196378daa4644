#pragma once
// The one error reporter of a tool. The stick tool keeps the first error of a run, the
// throttle tool every later report replaces it. While compiling, the text a screen shows
// carries the line number the lexer has reached; beside it the reporter keeps where the error
// is: the place of the token in hand (or the one given), with the macros that led there.
#include <functional>
#include <string>

#include "lang/source_position.h"

namespace lang {

// What a compiler tells the reporter about its reading.
class PositionSource {
 public:
  virtual ~PositionSource() = default;
  // The lines read so far: the number the screens' texts carry.
  virtual long LineCount() const = 0;
  // Where the token in hand is.
  virtual Location Where() const = 0;
};

// A source that knows its line count only (a lexer under test, a fixed line).
class LineCounter final : public PositionSource {
 public:
  explicit LineCounter(std::function<long()> lines) : lines_(std::move(lines)) {}
  long LineCount() const override { return lines_(); }
  Location Where() const override { return {}; }

 private:
  std::function<long()> lines_;
};

struct Diagnostic {
  std::string message;  // in the language's words
  std::string text;     // as the screens show it: "ERROR at line 12: ..." or "ERROR: ..."
  Location where;       // unknown for errors outside a compile
  std::string file;     // for a file error: the file it concerns, as found or named
};

class ErrorReporter {
 public:
  enum class Keep { First, Last };
  explicit ErrorReporter(Keep keep) : keep_(keep) {}

  void ReportError(const std::string& message);
  // An error whose place is known better than the token in hand (a line of a macro file).
  void ReportError(const std::string& message, const Location& where);
  // An error about a whole source line (the image outgrew the memory there), also after the
  // statements are read: its place is that line of the source the compile read.
  void ReportErrorAtLine(const std::string& message, long line);
  // A file or run-time error about `file`.
  void ReportFileError(const std::string& message, const std::string& file);

  bool ErrorFlag() const { return errorFlag_; }
  bool Compiling() const { return compiling_; }
  // The recorded error as the screens show it.
  const std::string& Text() const { return diagnostic_.text; }
  const Diagnostic& Recorded() const { return diagnostic_; }

  // A run starts: no error, no box shown, not compiling.
  void Clear();
  // Compilation starts: an error recorded before stays, but no longer stops anything.
  void ClearErrorFlag() { errorFlag_ = false; }
  // From here texts carry `source`'s line count and diagnostics its positions.
  void BeginCompile(const PositionSource& source);
  void EndCompile();
  // `source` goes away, possibly in the middle of a compile that a file error ended: what it
  // last said stands for the reports still to come.
  void Detach(const PositionSource& source);
  // Where the token in hand is, while compiling.
  Location Here() const;

  void MarkCompilerErrorShown() { compilerErrorShown_ = true; }
  bool CompilerErrorShown() const { return compilerErrorShown_; }

 private:
  void Record(const std::string& message, const Location* where, const std::string& file);
  long LineCount() const;

  Keep keep_;
  bool errorFlag_ = false;
  bool compiling_ = false;
  bool compilerErrorShown_ = false;
  const PositionSource* source_ = nullptr;
  long detachedLines_ = 0;
  Location detachedWhere_;
  Diagnostic diagnostic_;
};

}  // namespace lang
