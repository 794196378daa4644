/*
 * Turns a dumped image's entries into program text and tests that text by compiling it. Render
 * writes the entries and records the line range of each, so that CheckByCompiling can trace a
 * compile error's line back to an entry; a differing image part is traced by its number. Marked
 * entries come out as REM lines at the next Render, and the loop repeats on what is left.
 * ImageRoundTrip makes a single dump-and-compile pass for one image and reports a difference as
 * text.
 */
#include "app/dump_program.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/image_dump.h"

namespace app {
namespace {

// Both languages read a line up to 255 characters; a long statement goes over several lines,
// which means nothing to either compiler.
constexpr std::size_t kLineWidth = 100;

// Words are split at whitespace and joined by single spaces, so a line of 95 characters takes a
// word of 4 (100 in all) but not one of 5. line must go up with each newline written, or the
// ranges from Render stop matching the compiler's line numbers.
void AppendWrapped(const std::string& statements, std::string& out, long& line) {
  std::istringstream lines(statements);
  for (std::string statement; std::getline(lines, statement);) {
    std::istringstream words(statement);
    std::string current;
    for (std::string w; words >> w;) {
      if (!current.empty() && current.size() + 1 + w.size() > kLineWidth) {
        out += current + "\n";
        ++line;
        current = "  " + w;
        continue;
      }
      current += (current.empty() ? "" : " ") + w;
    }
    out += current + "\n";
    ++line;
  }
}

class Scratch {
 public:
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/loaders-dump-XXXXXX";
    // mkdtemp fills in the name in place and makes the directory; when it fails, path_ stays
    // empty, which CheckByCompiling takes as its sign to give up.
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::string DumpProgram::Render(std::vector<std::pair<long, long>>* lines) const {
  std::string out;
  long line = 1;
  if (lines) lines->clear();
  for (const auto& e : entries) {
    const long first = line;
    for (const auto& c : e.comments) {
      out += "REM " + c + "\n";
      ++line;
    }
    if (!e.fault.empty()) {
      out += "REM no source writes this: " + e.fault + "\n";
      ++line;
      std::istringstream lines(e.statement);
      for (std::string statement; std::getline(lines, statement);) {
        out += "REM   " + statement + "\n";
        ++line;
      }
    } else if (!e.statement.empty()) {
      AppendWrapped(e.statement, out, line);
    }
    // An entry that wrote nothing gets a last line one below its first, a range no error line can
    // fall in.
    if (lines) lines->emplace_back(first, line - 1);
  }
  return out;
}

std::vector<std::string> DumpProgram::Faults() const {
  std::vector<std::string> faults;
  for (const auto& e : entries)
    if (!e.fault.empty())
      faults.push_back((e.name.empty() ? std::string() : e.name + ": ") + e.fault);
  return faults;
}

std::string ImageRoundTrip(const std::string& dir, const Bytes& image,
                           const std::string& sourceName, const DumpImage& dump,
                           const CompileSource& compile) {
  std::string error;
  std::ostringstream text;
  const std::string fault = dump(image, text);
  if (!fault.empty()) return "the dump finds: " + fault + "\n" + text.str();
  // The temporary stream closes at the end of the statement, so the file is written out before
  // compile reads it.
  std::ofstream(dir + "/" + sourceName, std::ios::binary) << text.str();
  const Bytes back = compile(dir, sourceName, error);
  if (back.empty()) return "the dump does not compile: " + error + "\n" + text.str();
  if (back != image)
    return "the dump gives " + HexLines(back, 1000).front() + "\nnot " +
           HexLines(image, 1000).front() + "\n" + text.str();
  return {};
}

std::string DumpProgram::FaultSummary() const {
  const auto faults = Faults();
  if (faults.empty()) return {};
  return faults.front() +
         (faults.size() > 1 ? " (and " + std::to_string(faults.size() - 1) + " more, marked)" : "");
}

// program needs at least one entry, because a fault that no entry owns goes to the first. A true
// result means the check ran, not that nothing was marked.
bool CheckByCompiling(DumpProgram& program, const Bytes& image, const std::string& sourceName,
                      const CompileBack& compile, const ImageParts& parts,
                      const std::function<void(DumpProgram&)>& adjust) {
  const Scratch dir;
  if (dir.path().empty()) return false;
  const auto want = parts(image);
  // Each round marks at least one more entry, or ends.
  for (std::size_t round = 0; round <= program.entries.size(); ++round) {
    std::vector<std::pair<long, long>> lines;
    std::ofstream(dir.path() + "/" + sourceName, std::ios::binary) << program.Render(&lines);
    const CompiledBack back = compile(dir.path(), sourceName);
    if (!back.image) {
      bool marked = false;
      for (std::size_t i = 0; i < lines.size() && !marked; ++i) {
        auto& e = program.entries[i];
        if (e.statement.empty() || !e.fault.empty()) continue;
        if (back.errorLine >= lines[i].first && back.errorLine <= lines[i].second) {
          e.fault = "the compiler refuses it (" + back.error + ")";
          marked = true;
        }
      }
      if (!marked) {
        // An error no single line owns (the image outgrew the memory): the whole program.
        program.entries.front().fault = "the program does not compile (" + back.error + ")";
        return true;
      }
      if (adjust) adjust(program);
      continue;
    }
    if (*back.image == image) return true;
    const auto got = parts(*back.image);
    // Collects the parts that are missing, changed or extra in the compiled image.
    std::set<int> differ;
    for (const auto& [part, bytes] : want) {
      const auto it = got.find(part);
      if (it == got.end() || it->second != bytes) differ.insert(part);
    }
    for (const auto& [part, bytes] : got)
      if (!want.count(part)) differ.insert(part);
    auto mark = [&](DumpEntry& e) {
      const auto it = got.find(e.part);
      e.fault = it == got.end() ? "its source gives no bytes here"
                                : "its source gives " + HexLines(it->second, 1000).front();
    };
    // Statements first, then compile again without them.
    bool marked = false;
    for (auto& e : program.entries) {
      if (e.fault.empty() && !e.statement.empty() && differ.count(e.part)) {
        mark(e);
        marked = true;
      }
    }
    if (marked) {
      if (adjust) adjust(program);
      continue;
    }
    // A difference that a marked statement explains stands; a header byte that follows from
    // the rest (a check byte, a length) is marked only when nothing else explains it.
    bool explained = false;
    for (const auto& e : program.entries)
      explained = explained || (!e.fault.empty() && differ.count(e.part));
    if (explained) return true;
    // This pass takes entries of comments alone too, which the first one leaves out.
    for (auto& e : program.entries) {
      if (e.fault.empty() && differ.count(e.part)) {
        mark(e);
        marked = true;
      }
    }
    if (!marked) program.entries.front().fault = "the program gives another image";
    return true;
  }
  return true;
}

long ErrorLine(const lang::Diagnostic& d) {
  if (d.where.Known()) return d.where.at.line;
  const std::string lead = "ERROR at line ";
  if (d.text.rfind(lead, 0) != 0) return 0;
  return std::atol(d.text.c_str() + lead.size());
}

std::vector<std::string> HexLines(const Bytes& bytes, std::size_t perLine) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // perLine must not be 0. The full line is pushed only when a further byte follows, so 24 bytes
    // give one line and 30 give lines of 24 and 6.
    if (i > 0 && i % perLine == 0) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + HexByte(bytes[i]).substr(2);
  }
  // Pushed even when empty, so the result has at least one line and callers can take front() for
  // no bytes.
  lines.push_back(line);
  return lines;
}

std::vector<std::string> BytesComment(const std::string& what, const Bytes& bytes) {
  std::vector<std::string> out;
  const auto hex = HexLines(bytes);
  out.push_back(what + ": " + hex.front());
  // For "index 36" the further lines start with 10 spaces, which puts them under the first byte.
  for (std::size_t i = 1; i < hex.size(); ++i)
    out.push_back(std::string(what.size() + 2, ' ') + hex[i]);
  return out;
}

}  // namespace app
