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

#include "lang/diagnostics.h"
#include "fuzz/carve.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/throttle_image_check.h"
#include "platform/run_error.h"
#include "throttle_compiler/compile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CarvedInput in =
      fuzz::Carve(std::string_view(reinterpret_cast<const char*>(data), size));
  auto& dir = fuzz::ScratchDir::ForProcess();
  dir.Clear();
  dir.Write("FUZZ.ADV", in.source);
  for (const auto& m : in.macros) dir.Write(m.baseName + ".MDF", m.text);
  const int last = !in.extra.empty() && in.extra[0] == '2' ? 252 : 124;

  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
  throttle_compiler::CompileInput input;
  input.sourceName = "FUZZ.ADV";
  input.baseDir = dir.path();
  input.throttleImageLast = last;
  throttle_compiler::CompileResult r;
  try {
    r = throttle_compiler::Compile(input, reporter);
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(e.Code() < platform::kInternalError, "run-time error " + std::to_string(e.Code()));
    return 0;
  }

  const long lines = fuzz::PhysicalLines(in.source);
  FUZZ_CHECK(r.lineCount <= lines,
             "line count " + std::to_string(r.lineCount) + " of " + std::to_string(lines));
  FUZZ_CHECK(r.throttleImageLast == last, "memory size changed by the compile");
  FUZZ_CHECK(r.fillIndex <= last + 1, "fill index " + std::to_string(r.fillIndex));
  if (reporter.ErrorFlag()) {
    FUZZ_CHECK(!reporter.Text().empty(), "error without a text");
    return 0;
  }
  const std::string fault = fuzz::ThrottleImageFault(r.image, r.fillIndex, last, r.gameType);
  FUZZ_CHECK(fault.empty(), fault);
  return 0;
}
