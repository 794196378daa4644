#pragma once
// The one error reporter of a tool. The stick tool keeps the first error of a run, the
// throttle tool every later report replaces the text. While compiling, texts carry the line
// number the lexer has reached.
#include <functional>
#include <string>

namespace lang {

class ErrorReporter {
 public:
  enum class Keep { First, Last };
  explicit ErrorReporter(Keep keep) : keep_(keep) {}

  void ReportError(const std::string& message);

  bool ErrorFlag = false;
  bool Compiling = false;
  bool CompilerErrorShown = false;
  std::string ResultLine1;
  std::string ResultLine2 = "Press Any Key to Continue";
  // The lexer's LineCount; set by whoever owns the lexer.
  std::function<long()> LineCount;

 private:
  Keep keep_;
};

}  // namespace lang
