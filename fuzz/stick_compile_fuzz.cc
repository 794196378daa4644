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
#include "console/error_reporter.h"
#include "console/ports.h"
#include "fuzz/carve.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/stick_image_check.h"
#include "platform/run_error.h"
#include "stick_compiler/stick_compiler.h"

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
  dir.Write("FUZZ.K7R", in.source);
  for (const auto& m : in.macros) dir.Write(m.baseName + ".M7R", m.text);
  if (!in.extra.empty()) dir.Write("CV.CFG", in.extra);

  console::ErrorReporter reporter(console::ErrorReporter::Keep::First);
  NoKeys keys;
  config::ToolConfig cfg;
  stick_compiler::StickCompiler compiler(reporter, keys, cfg, dir.path());
  reporter.LineCount = [&compiler] { return compiler.LineCount(); };
  compiler.InitCompiler();
  compiler.ClearMacroStore();
  try {
    config::ReadStickConfig(cfg, compiler.HbxThrottle, dir.path());
    reporter.Compiling = true;
    compiler.FetchNext("FUZZ.K7R");
    reporter.Compiling = false;
    if (!reporter.ErrorFlag) compiler.BuildStickImage();
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(e.Code() < platform::kInternalError, "run-time error " + std::to_string(e.Code()));
    return 0;
  }

  const long lines = fuzz::PhysicalLines(in.source);
  FUZZ_CHECK(compiler.LineCount() <= lines,
             "line count " + std::to_string(compiler.LineCount()) + " of " + std::to_string(lines));
  FUZZ_CHECK(compiler.Image().size() <= 1000, "image of " + std::to_string(compiler.Image().size()));
  if (reporter.ErrorFlag) {
    FUZZ_CHECK(!reporter.ResultLine1.empty(), "error without a text");
    return 0;
  }
  FUZZ_CHECK(static_cast<std::size_t>(compiler.FillIndex()) == compiler.Image().size(),
             "fill index and image disagree");
  const std::string fault = fuzz::StickImageFault(compiler.Image());
  FUZZ_CHECK(fault.empty(), fault);
  return 0;
}
