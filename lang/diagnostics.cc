#include "lang/diagnostics.h"

#include "platform/short_string.h"

namespace lang {

void ErrorReporter::ReportError(const std::string& message) {
  if (keep_ == Keep::Last || !ErrorFlag) {
    if (Compiling) {
      const long line = LineCount ? LineCount() : 0;
      ResultLine1 = platform::Short("ERROR at line " + std::to_string(line) + ": " + message);
    } else {
      ResultLine1 = platform::Join("ERROR: ", message);
    }
  }
  ErrorFlag = true;
}

}  // namespace lang
