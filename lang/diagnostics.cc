/*
 * Turns reports into one stored Diagnostic, asking the attached PositionSource for line and place.
 * The report calls all end in Record, which decides whether the new error replaces the stored one.
 * BeginCompile attaches a source, and Detach must run before that source is destroyed, since only
 * a pointer is held.
 */
#include "lang/diagnostics.h"

#include "platform/short_string.h"

namespace lang {

long ErrorReporter::LineCount() const { return source_ ? source_->LineCount() : detachedLines_; }

Location ErrorReporter::Here() const {
  if (!compiling_) return {};
  return source_ ? source_->Where() : detachedWhere_;
}

void ErrorReporter::Record(const std::string& message, const Location* where,
                           const std::string& file) {
  // Under Keep::First the flag guards the stored error, so after ClearErrorFlag the next report
  // replaces it.
  if (keep_ == Keep::Last || !errorFlag_) {
    Diagnostic d;
    d.message = message;
    if (compiling_) {
      d.text = platform::Short("ERROR at line " + std::to_string(LineCount()) + ": " + message);
      d.where = where ? *where : Here();
    } else {
      d.text = platform::Join("ERROR: ", message);
      if (where) d.where = *where;
    }
    d.file = file;
    diagnostic_ = std::move(d);
  }
  errorFlag_ = true;
}

void ErrorReporter::ReportError(const std::string& message) { Record(message, nullptr, {}); }

void ErrorReporter::ReportError(const std::string& message, const Location& where) {
  Record(message, &where, {});
}

void ErrorReporter::ReportErrorAtLine(const std::string& message, long line) {
  Location where;
  if (source_) where.at = FilePlace{source_->Where().at.file, line, 0};
  // With no source attached or a line below 1, the place falls back to Here().
  if (where.Known() && line > 0)
    Record(message, &where, {});
  else
    Record(message, nullptr, {});
}

void ErrorReporter::ReportFileError(const std::string& message, const std::string& file) {
  Record(message, nullptr, file);
}

void ErrorReporter::Clear() {
  errorFlag_ = false;
  compiling_ = false;
  compilerErrorShown_ = false;
}

void ErrorReporter::BeginCompile(const PositionSource& source) {
  source_ = &source;
  compiling_ = true;
}

// The source stays attached, so ReportErrorAtLine can still name its file.
void ErrorReporter::EndCompile() { compiling_ = false; }

void ErrorReporter::Detach(const PositionSource& source) {
  // A source that is no longer the current one must not detach its successor.
  if (source_ != &source) return;
  detachedLines_ = source.LineCount();
  detachedWhere_ = source.Where();
  source_ = nullptr;
}

}  // namespace lang
