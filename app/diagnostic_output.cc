#include "app/diagnostic_output.h"

#include <filesystem>

namespace app {
namespace {

void WritePlace(const lang::FilePlace& p, std::ostream& err) {
  err << DisplayPath(p.file) << ':' << p.line << ':';
  if (p.column > 0) err << p.column << ':';
}

// The line, then a caret under `column` when there is one; tabs are kept so the caret lines up
// in a terminal.
void WriteLineAndCaret(const lang::FilePlace& p, std::ostream& err) {
  const auto line = lang::ReadLineOf(p.file, p.line);
  if (!line) return;
  err << ' ' << *line << '\n';
  if (p.column <= 0) return;
  err << ' ';
  for (int i = 1; i < p.column; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    err << (at < line->size() && (*line)[at] == '\t' ? '\t' : ' ');
  }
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
    // The DOS text for a directory read as a file says nothing of a directory.
    std::error_code ec;
    const bool directory = std::filesystem::is_directory(d.file, ec);
    err << DisplayPath(d.file) << ": error: " << d.message
        << (directory ? " (it is a directory, not a file)" : "") << '\n';
    return;
  }
  if (!d.where.Known()) {
    err << (sourcePath.empty() ? program : DisplayPath(sourcePath)) << ": error: " << d.message
        << '\n';
    return;
  }
  WritePlace(d.where.at, err);
  err << " error: " << d.message << '\n';
  WriteLineAndCaret(d.where.at, err);
  for (const auto& note : d.where.notes) {
    WritePlace(note.place, err);
    err << " note: " << note.text << '\n';
    WriteLineAndCaret(note.place, err);
  }
}

}  // namespace app
