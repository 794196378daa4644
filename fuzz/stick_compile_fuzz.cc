// The stick compiler over a source, up to two .M7R macro files and a CV.CFG (the fourth part)
// carved from one input, driven as the stick tool drives it.
//
// Invariants: the compile ends (libFuzzer's -timeout catches one that does not); the lexer
// never counts more lines than the source has; the image never holds more than 1000 bytes; a
// file error is one of the DOS codes, never an internal one, and nothing else is thrown; and a
// compile without error gives an image whose header agrees with its length, whose check byte
// agrees with its bytes, and whose blocks read back by their length bytes to the end bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/tool_config.h"
#include "lang/diagnostics.h"
#include "fuzz/carve.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/stick_image_check.h"
#include "platform/run_error.h"
#include "stick_compiler/compile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CarvedInput in =
      fuzz::Carve(std::string_view(reinterpret_cast<const char*>(data), size));
  auto& dir = fuzz::ScratchDir::ForProcess();
  dir.Clear();
  dir.Write("FUZZ.K7R", in.source);
  for (const auto& m : in.macros) dir.Write(m.baseName + ".M7R", m.text);
  if (!in.extra.empty()) dir.Write("CV.CFG", in.extra);

  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
  config::ToolConfig cfg;
  stick_compiler::CompileInput input;
  input.sourceName = "FUZZ.K7R";
  input.baseDir = dir.path();
  input.config = &cfg;
  stick_compiler::CompileResult r;
  try {
    config::ReadStickConfig(cfg, input.hbxThrottle, dir.path());
    r = stick_compiler::Compile(input, reporter);
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(e.Code() < platform::kInternalError, "run-time error " + std::to_string(e.Code()));
    return 0;
  }

  const long lines = fuzz::PhysicalLines(in.source);
  FUZZ_CHECK(r.lineCount <= lines,
             "line count " + std::to_string(r.lineCount) + " of " + std::to_string(lines));
  FUZZ_CHECK(r.image.size() <= 1000, "image of " + std::to_string(r.image.size()));
  if (reporter.ErrorFlag()) {
    FUZZ_CHECK(!reporter.Text().empty(), "error without a text");
    return 0;
  }
  FUZZ_CHECK(static_cast<std::size_t>(r.fillIndex) == r.image.size(),
             "fill index and image disagree");
  const std::string fault = fuzz::StickImageFault(r.image);
  FUZZ_CHECK(fault.empty(), fault);
  return 0;
}
