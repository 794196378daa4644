#pragma once
// What a compiler tells a listing about each statement it has compiled: where the statement's
// keyword stands and how the running size estimate moved over it.
#include <functional>

namespace lang {

struct StatementRecord {
  // The line of the statement's keyword; 0 for what the image builder adds after the last
  // statement (configured blocks, the closing rows).
  long line = 0;
  int estimateBefore = 0;
  int estimateAfter = 0;
  // The statement was the end of the statements: EOF, or the end of the file.
  bool end = false;
};

using StatementObserver = std::function<void(const StatementRecord&)>;

}  // namespace lang
