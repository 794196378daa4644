#include "app/diagnostic_output.h"

#include "platform/shown_text.h"

namespace app {
namespace {

void WritePlace(const lang::FilePlace& p, std::ostream& err) {
  err << platform::ShownText(DisplayPath(p.file)) << ':' << p.line << ':';
  if (p.column > 0) err << p.column << ':';
}

// The line, then a caret under `column` when there is one; tabs are kept so the caret lines up
// in a terminal, and what the line holds that a terminal would obey is shown escaped.
void WriteLineAndCaret(const lang::FilePlace& p, std::ostream& err) {
  const auto line = lang::ReadLineOf(p.file, p.line);
  if (!line) return;
  err << ' ' << platform::ShownText(*line, true) << '\n';
  if (p.column <= 0) return;
  const std::size_t before = static_cast<std::size_t>(p.column - 1);
  err << ' ' << platform::ShownPadding(*line, before);
  // A column past the end of the line (the end of the file) stands after it.
  if (before > line->size()) err << std::string(before - line->size(), ' ');
  err << "^\n";
}

}  // namespace

std::string DisplayPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 2 && p.compare(0, 2, "./") == 0) p.erase(0, 2);
  return p;
}

void WriteLocated(const lang::Diagnostic& d, const std::string& program,
                  const std::string& sourcePath, std::ostream& err) {
  if (!d.file.empty()) {
    err << platform::ShownText(DisplayPath(d.file)) << ": error: " << platform::ShownText(d.message)
        << '\n';
    return;
  }
  if (!d.where.Known()) {
    err << platform::ShownText(sourcePath.empty() ? program : DisplayPath(sourcePath))
        << ": error: " << platform::ShownText(d.message) << '\n';
    return;
  }
  WritePlace(d.where.at, err);
  err << " error: " << platform::ShownText(d.message) << '\n';
  WriteLineAndCaret(d.where.at, err);
  for (const auto& note : d.where.notes) {
    WritePlace(note.place, err);
    err << " note: " << platform::ShownText(note.text) << '\n';
    WriteLineAndCaret(note.place, err);
  }
}

}  // namespace app
