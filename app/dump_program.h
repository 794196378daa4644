#pragma once
// What --dump prints: an image written back as a program of the tool's own language, one
// entry per statement with REM lines for the image bytes it stands for. The program is checked
// by compiling it: an entry whose bytes the compile does not give back, or that the compiler
// refuses, is marked as something no source writes, so a dump that exits 0 is a program that
// gives the image byte for byte.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lang/diagnostics.h"

namespace app {

using Bytes = std::vector<std::uint8_t>;

struct DumpEntry {
  std::string name;                   // what the entry stands for, in messages: "BTN S1", "rate"
  std::vector<std::string> comments;  // REM lines without the "REM "
  std::string statement;              // empty for an entry of comments alone
  std::string fault;                  // what no source writes here; empty when it reads back
  int part = -1;                      // the image part it writes, in the tool's numbering
};

struct DumpProgram {
  std::vector<DumpEntry> entries;

  // The program text; `lines`, when given, gets each entry's first and last line (1-based).
  std::string Render(std::vector<std::pair<long, long>>* lines = nullptr) const;
  // One line per fault: "BTN S1: ..." as the entries name themselves.
  std::vector<std::string> Faults() const;
  // The first fault, and how many more are marked; empty when there is none.
  std::string FaultSummary() const;
};

inline DumpEntry Entry(std::string name, int part, std::vector<std::string> comments,
                       std::string statement = {}, std::string fault = {}) {
  return DumpEntry{std::move(name), std::move(comments), std::move(statement), std::move(fault),
                   part};
}

// The outcome of compiling a program text: the image, or the language's error and its line.
struct CompiledBack {
  std::optional<Bytes> image;
  std::string error;
  long errorLine = 0;
};
// The source line a compile error was found at: where it points, else the line its text names.
long ErrorLine(const lang::Diagnostic& d);

// Compiles `source` (a file `name` in the directory `dir`).
using CompileBack = std::function<CompiledBack(const std::string& dir, const std::string& name)>;
// The image cut into its parts, keyed as the entries' `part`s.
using ImageParts = std::function<std::map<int, Bytes>(const Bytes& image)>;

// Compiles the program from a private scratch directory and marks each entry whose part comes
// out other than in `image`, or whose line the compiler refuses. Marked entries are printed as
// comments, so the text stays a program; the rest is compiled again until nothing changes.
// `adjust`, when given, is told after each round of marks, for a statement that the marked
// ones take the ground from (a game type without its THR). Returns false (and marks nothing)
// when no scratch directory could be made.
bool CheckByCompiling(DumpProgram& program, const Bytes& image, const std::string& sourceName,
                      const CompileBack& compile, const ImageParts& parts,
                      const std::function<void(DumpProgram&)>& adjust = nullptr);

// The dump's promise for one image: `dump` writes the image as a program (returning its
// faults, empty when none), the program is written to `dir` as `sourceName` and `compile`
// compiles it back (an empty image, with `error` said, when it does not compile). Empty when
// the dump is clean and gives the image byte for byte; otherwise what went wrong and the dump.
using DumpImage = std::function<std::string(const Bytes& image, std::ostream& out)>;
using CompileSource =
    std::function<Bytes(const std::string& dir, const std::string& name, std::string& error)>;
std::string ImageRoundTrip(const std::string& dir, const Bytes& image,
                           const std::string& sourceName, const DumpImage& dump,
                           const CompileSource& compile);

// "1C 9C A0", at most `perLine` bytes a line.
std::vector<std::string> HexLines(const Bytes& bytes, std::size_t perLine = 24);
// "index 36: 81 9C" with the bytes folded onto further lines.
std::vector<std::string> BytesComment(const std::string& what, const Bytes& bytes);

}  // namespace app
