#pragma once
// For the compiler's tests: a scratch directory for source and macro files, and a whole
// compile (statements, then image) as the run flow drives it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lang/diagnostics.h"
#include "testing/scratch_dir.h"
#include "formats/throttle_image_reader.h"
#include "throttle_compiler/compile.h"

namespace throttle_compiler::testing {

using namespace formats;

// The compile tests' working directory.
class ScratchDir : public test_support::ScratchDir {
 public:
  ScratchDir() : test_support::ScratchDir("svq_test") {}
};

struct Compiled {
  bool error = false;
  std::string text;                 // the recorded error text
  std::vector<std::uint8_t> image;  // bytes 0 .. ThrottleImageLast
  int fillIndex = 0;
  int byteEstimate = 0;
  long overflowLine = 0;
  int gameType = 0;
  bool hatUsed = false;
  ImageReadResult read;  // the image read back, when it was built
  const ThrottleImageLayout& layout() const { return *read.layout; }
};

struct CompileOptions {
  int throttleImageLast = 124;
  std::vector<std::pair<std::string, std::string>> files;  // extra files (macro files)
  bool keyWaiting = false;                                 // a key waiting all along
  std::string sourceName = "SOURCE.ADV";
};

inline Compiled Compile(const std::string& source, const CompileOptions& o = {}) {
  ScratchDir dir;
  dir.Write("source.adv", source);
  for (const auto& [name, text] : o.files) dir.Write(name, text);
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
  CompileInput in;
  in.sourceName = o.sourceName;
  in.baseDir = dir.path();
  in.throttleImageLast = o.throttleImageLast;
  if (o.keyWaiting) in.keyPending = [] { return true; };
  const CompileResult r = throttle_compiler::Compile(in, reporter);
  Compiled c;
  c.error = reporter.ErrorFlag();
  c.text = reporter.Text();
  const auto sent = r.Sent();
  c.image.assign(sent.begin(), sent.end());
  c.fillIndex = r.fillIndex;
  c.byteEstimate = r.byteEstimate;
  c.overflowLine = r.overflowLine;
  c.gameType = r.gameType;
  c.hatUsed = r.hatUsed;
  if (!c.error) c.read = ReadThrottleImage(c.image);
  return c;
}

}  // namespace throttle_compiler::testing
