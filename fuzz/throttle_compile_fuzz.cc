// The throttle compiler over a source and up to two .MDF macro files carved from one input;
// a last part starting with "2" selects the 256-byte throttle, anything else the 128-byte one.
//
// Invariants: the compile ends (libFuzzer's -timeout catches one that does not); the lexer
// never counts more lines than the source has; the image never grows past ThrottleImageLast
// + 1 bytes; a file error is one of the DOS codes, never an internal one, and nothing else is
// thrown; and a compile without error gives an image that reads back by its layout alone
// (check byte, group offsets, codes, rows, THR and MT rows, zeros after the end).
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/error_reporter.h"
#include "console/ports.h"
#include "fuzz/carve.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/throttle_image_check.h"
#include "platform/run_error.h"
#include "throttle/throttle_compiler.h"

namespace {

class NoKeys : public console::KeySource {
 public:
  bool Pending() override { return false; }
  bool WaitPendingUntil(std::int64_t) override { return false; }
  int Read() override { return console::kEnter; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CarvedInput in = fuzz::Carve(std::string_view(reinterpret_cast<const char*>(data), size));
  auto& dir = fuzz::ScratchDir::ForProcess();
  dir.Clear();
  dir.Write("FUZZ.ADV", in.source);
  for (const auto& m : in.macros) dir.Write(m.baseName + ".MDF", m.text);
  const int last = !in.extra.empty() && in.extra[0] == '2' ? 252 : 124;

  console::ErrorReporter reporter(console::ErrorReporter::Keep::Last);
  NoKeys keys;
  throttle::ThrottleCompiler compiler(reporter, keys, dir.path());
  compiler.Init();
  compiler.ClearMacroStore();
  compiler.size = {last, false};
  try {
    reporter.Compiling = true;
    compiler.CompileThrottleSource("FUZZ.ADV");
    reporter.Compiling = false;
    if (!reporter.ErrorFlag) compiler.BuildThrottleImage();
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(e.Code() < platform::kInternalError, "run-time error " + std::to_string(e.Code()));
    return 0;
  }

  const long lines = fuzz::PhysicalLines(in.source);
  FUZZ_CHECK(compiler.LineCount() <= lines,
             "line count " + std::to_string(compiler.LineCount()) + " of " + std::to_string(lines));
  FUZZ_CHECK(compiler.ThrottleImageLast() == last, "memory size changed by the compile");
  FUZZ_CHECK(compiler.FillIndex() <= last + 1, "fill index " + std::to_string(compiler.FillIndex()));
  if (reporter.ErrorFlag) {
    FUZZ_CHECK(!reporter.ResultLine1.empty(), "error without a text");
    return 0;
  }
  const std::string fault =
      fuzz::ThrottleImageFault(compiler.ThrottleImage(), compiler.FillIndex(), last, compiler.GameType());
  FUZZ_CHECK(fault.empty(), fault);
  return 0;
}
