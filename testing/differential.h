#pragma once
// Everything a compile tells its caller, in one comparable value: what the differential tests
// compare between a compiler's own lexer and its plain reference, and between two builds.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lang/diagnostics.h"
#include "testing/program_gen.h"
#include "testing/scratch_dir.h"

namespace test_support {

struct CompileOutcome {
  int runError = 0;  // the DOS code of a file error that ended the compile
  bool hasImage = false;
  std::vector<std::uint8_t> image;
  std::string summary;
  long lineCount = 0;
  int byteEstimate = 0;
  int fillIndex = 0;
  bool errorFlag = false;
  std::string text;  // as the screens show it
  lang::Location where;

  // One line per fact, so two outcomes are compared and shown by their texts.
  std::string Describe() const {
    std::ostringstream s;
    s << "run error " << runError << "\nhas image " << hasImage << "\nimage";
    for (std::uint8_t b : image) s << ' ' << std::hex << static_cast<int>(b) << std::dec;
    s << "\nsummary " << summary << "\nlines " << lineCount << "\nestimate " << byteEstimate
      << "\nfill " << fillIndex << "\nerror " << errorFlag << " " << text << "\nat "
      << where.at.file << ":" << where.at.line << ":" << where.at.column << "\n";
    for (const auto& n : where.notes)
      s << "note " << n.place.file << ":" << n.place.line << ":" << n.place.column << " " << n.text
        << "\n";
    return s.str();
  }
  void TakeReport(const lang::ErrorReporter& reporter) {
    errorFlag = reporter.ErrorFlag();
    text = reporter.Text();
    where = reporter.Recorded().where;
  }
};

// Compiles one program in `dir`: with the compiler's own lexer, or with the plain one.
using CompileOneWay = std::function<CompileOutcome(
    const std::string& dir, const std::string& sourceName, bool plain, bool keyWaiting)>;

struct DifferentialRun {
  int programs = 0;
  int images = 0;
  std::string firstDifference;  // the program's files and both outcomes; empty when none
};

// How many programs a differential test runs: `standard` unless LOADERS_DIFF_PROGRAMS says.
inline int DifferentialPrograms(int standard) {
  const char* n = std::getenv("LOADERS_DIFF_PROGRAMS");
  return n ? std::atoi(n) : standard;
}

// The generator's seed: `standard` (what CI runs) unless LOADERS_DIFF_SEED gives another, to
// explore programs CI never sees.
inline std::uint64_t DifferentialSeed(std::uint64_t standard) {
  const char* n = std::getenv("LOADERS_DIFF_SEED");
  return n && *n ? std::strtoull(n, nullptr, 10) : standard;
}

// Generates `programs` programs from `seed` and compiles each both ways, every 50th with a key
// waiting (modifiers then stand alone and the compile ends after a statement); stops at the
// first program whose outcomes differ.
inline DifferentialRun RunDifferential(GenLanguage language, std::uint64_t seed, int programs,
                                       const CompileOneWay& compile) {
  ScratchDir dir("differential");
  ProgramGenerator gen(language, seed);
  DifferentialRun run;
  for (int i = 0; i < programs; ++i) {
    const GeneratedProgram p = gen.Next();
    for (const auto& f : p.files) dir.Write(f.name, f.bytes);
    const bool keys = i % 50 == 49;
    const CompileOutcome fast = compile(dir.path(), p.sourceName, false, keys);
    const CompileOutcome plain = compile(dir.path(), p.sourceName, true, keys);
    ++run.programs;
    if (fast.hasImage) ++run.images;
    if (fast.Describe() != plain.Describe()) {
      std::string files;
      for (const auto& f : p.files) files += "--- " + f.name + "\n" + f.bytes + "\n";
      run.firstDifference = "seed " + std::to_string(seed) + ", program " + std::to_string(i) +
                            (keys ? " (a key waiting)" : "") + ":\n" + files + "--- own lexer:\n" +
                            fast.Describe() + "--- plain lexer:\n" + plain.Describe();
      break;
    }
  }
  return run;
}

}  // namespace test_support
