/*
 * Runs one source text through the throttle compiler and hands back what it left behind as plain
 * values. Compile puts the source and any extra files in a ScratchDir, runs the statements, builds
 * the image only if they recorded no error, then copies the error text, image and counters into a
 * Compiled. Compiler, reporter, console and directory all end with the call, so a test looks only
 * at the copy.
 */
#pragma once
// For the compiler's tests: a scratch directory for source and macro files, and a whole
// compile (statements, then image) as the run flow drives it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/error_reporter.h"
#include "console/test_console.h"
#include "throttle/image_reader.h"
#include "throttle/throttle_compiler.h"

namespace throttle::testing {

class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp fills in the six X in place, so the string must be writable and path_ is taken only
    // after the call.
    std::string tmpl = (std::filesystem::temp_directory_path() / "svq_test_XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~ScratchDir() {
    // The error_code form of remove_all reports a failure here instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the directory under its other owner.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& text) const {
    const auto full = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
    return full.string();
  }

 private:
  std::string path_;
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
  // Valid only when read.layout is set; after an error, read is never filled.
  const ThrottleImageLayout& layout() const { return *read.layout; }
};

struct CompileOptions {
  int throttleImageLast = 124;
  std::vector<std::pair<std::string, std::string>> files;  // extra files (macro files)
  std::int64_t keyPressedAtUs = -1;                         // a key waiting from then on
  std::string sourceName = "SOURCE.ADV";
};

inline Compiled Compile(const std::string& source, const CompileOptions& o = {}) {
  ScratchDir dir;
  dir.Write("source.adv", source);
  for (const auto& [name, text] : o.files) dir.Write(name, text);
  console::TestConsole con;
  if (o.keyPressedAtUs >= 0) con.keys.TypeAt(console::kEnter, o.keyPressedAtUs);
  console::ErrorReporter reporter(console::ErrorReporter::Keep::Last);
  ThrottleCompiler compiler(reporter, con.keys, dir.path());
  compiler.size.ThrottleImageLast = o.throttleImageLast;
  compiler.size.ThrottleSizeOpen = false;

  reporter.Compiling = true;
  compiler.CompileThrottleSource(o.sourceName);
  reporter.Compiling = false;
  Compiled c;
  if (!reporter.ErrorFlag) compiler.BuildThrottleImage();
  // Read after the build, so an error recorded there counts too.
  c.error = reporter.ErrorFlag;
  c.text = reporter.ResultLine1;
  const auto image = compiler.ThrottleImage();
  // The last index is inclusive: 124 gives 125 bytes. The copy is made after an error as well.
  c.image.assign(image.begin(), image.begin() + compiler.ThrottleImageLast() + 1);
  c.fillIndex = compiler.FillIndex();
  c.byteEstimate = compiler.ByteEstimate();
  c.overflowLine = compiler.OverflowLine();
  c.gameType = compiler.GameType();
  c.hatUsed = compiler.HatUsed();
  if (!c.error) c.read = ReadThrottleImage(c.image);
  return c;
}

}  // namespace throttle::testing
