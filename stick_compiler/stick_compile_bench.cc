// Compile speed on large valid sources of statements that use 600 macros; prints bytes per
// second for two sizes, so the cost per byte can be compared, and beside it the same figures of
// a minimal tokenizer on the same text (the compiler should stay within twice its time).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/tool_config.h"
#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "lang/reference_tokenizer.h"
#include "stick_compiler/compile.h"
#include "stick_compiler/keywords.h"

namespace {

const char* const kButtons[] = {"S1",  "S2",  "S3",  "S4", "S5",  "S6", "TG1", "TG2",
                                "H1U", "H1D", "H2L", "A1", "A12", "T3", "T16", "H4UR"};
const char* const kMacroTexts[] = {"CTL f",       "a b",         "{ SHF x y }",
                                   "RPT (3) ESC", "DLY (20) F1", "ALT TAB"};
// What a statement's strings hold besides macros: keys, modifiers, groups, delays, repeats.
const char* const kStrings[] = {"a b c",       "SHF F1 q",      "{ CTL x y }", "DLY (15) ESC",
                                "RPT (2) TAB", "/N KP5 Q",      "ENT SPC x",   "ALT F4 w e",
                                "F12 ! z",     "RAW (#E0 #70)", "CTL ALT DEL", "PGUP PGDN x"};

// A source of about `bytes` bytes in `dir`, with its macro file beside it: statements of every
// form with macros, keys, brackets and delays, and few comments, as users write them.
std::size_t WriteSource(const std::filesystem::path& dir, std::size_t bytes) {
  std::ofstream macros(dir / "FLIGHT.M7R");
  for (int i = 0; i < 600; ++i)
    macros << "KEY" << i << " = " << kMacroTexts[i % 6] << "   REM macro " << i << "\r\n";
  std::ofstream src(dir / "BIG.K7R", std::ios::binary);
  src << "MDEF FLIGHT\r\nRATE 100\r\nUSE HBX\r\n";
  std::size_t written = 0;
  for (int line = 0; written < bytes; ++line) {
    const std::string button = kButtons[line % 16];
    const std::string m1 = "KEY" + std::to_string(line % 600);
    const std::string m2 = "KEY" + std::to_string((line * 7) % 600);
    const std::string s1 = kStrings[line % 12], s2 = kStrings[(line * 5 + 3) % 12];
    std::string s;
    switch (line % 6) {
      case 0:
        s = "BTN " + button + " /T " + m1 + " /T " + m2 + " q";
        break;
      case 1:
        s = "BTN " + button + " " + s1 + " " + m1 + " /R " + s2;
        break;
      case 2:
        s = "BTN " + button + " /U " + s1 + " /M " + m2 + " /D " + s2;
        break;
      case 3:
        s = "BTN " + button + " /O " + m1 + " " + s2 + " /I " + s1;
        break;
      case 4:
        s = "BTN " + button + " /H " + "SHF a b /R " + m2;
        break;
      default:
        s = "JSX 1 10 a b c\r\nTHR 2 1 2 " + m1 + " x y";
    }
    if (line % 25 == 0) s += "   REM " + button;
    s += "\r\n";
    src << s;
    written += s.size();
  }
  return written;
}

// A directory of this process's own, so two benchmarks run at once do not remove each other's
// input.
std::filesystem::path BenchDir() {
  return std::filesystem::temp_directory_path() /
         ("stick_compile_bench_" + std::to_string(::getpid()));
}

void BM_CompileLargeSource(benchmark::State& state) {
  const auto dir = BenchDir();
  std::filesystem::create_directories(dir);
  const std::size_t bytes = WriteSource(dir, static_cast<std::size_t>(state.range(0)));
  stick_compiler::CompileInput input;
  input.sourceName = "BIG.K7R";
  input.baseDir = dir.string();
  for (auto _ : state) {
    lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
    const auto r = stick_compiler::Compile(input, reporter);
    if (reporter.ErrorFlag()) {
      state.SkipWithError(reporter.Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(r.image.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  std::filesystem::remove_all(dir);
}

// The same source through the least a lexer must do, for the ratio to the compiler.
void BM_ReferenceTokenizer(benchmark::State& state) {
  const auto dir = BenchDir();
  std::filesystem::create_directories(dir);
  const std::size_t bytes = WriteSource(dir, static_cast<std::size_t>(state.range(0)));
  lang::ReferenceTokenizer tokenizer(stick_compiler::KeywordTable);
  const std::string path = (dir / "BIG.K7R").string();
  for (auto _ : state) {
    const long hits = tokenizer.CountKeywords(path);
    if (hits < 0) {
      state.SkipWithError("cannot read the source");
      break;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  std::filesystem::remove_all(dir);
}

// Both on the same text in turns, for a ratio the machine's wandering speed cannot skew:
// times_reference is the compiler's time over the tokenizer's.
void BM_AgainstReference(benchmark::State& state) {
  const auto dir = BenchDir();
  std::filesystem::create_directories(dir);
  WriteSource(dir, static_cast<std::size_t>(state.range(0)));
  stick_compiler::CompileInput input;
  input.sourceName = "BIG.K7R";
  input.baseDir = dir.string();
  lang::ReferenceTokenizer tokenizer(stick_compiler::KeywordTable);
  const std::string path = (dir / "BIG.K7R").string();
  tokenizer.RunInTurns(
      state,
      [&] {
        lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
        benchmark::DoNotOptimize(stick_compiler::Compile(input, reporter).image.data());
      },
      path);
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_CompileLargeSource)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceTokenizer)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgainstReference)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
