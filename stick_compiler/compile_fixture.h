#pragma once
// Test support: compiles sources in a temporary directory and reads the image back by its
// documented layout, so tests can name the bytes of one block.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/tool_config.h"
#include "formats/stick_image_reader.h"
#include "lang/diagnostics.h"
#include "testing/scratch_dir.h"
#include "stick_compiler/compile.h"

namespace stick_compiler::testing {

using Bytes = std::vector<std::uint8_t>;

// "1C 9C" -> {0x1C, 0x9C}; "37*3" -> three 0x37.
inline Bytes Hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    int repeat = 1;
    if (auto star = item.find('*'); star != std::string::npos) {
      repeat = std::stoi(item.substr(star + 1));
      item.resize(star);
    }
    const auto v = static_cast<std::uint8_t>(std::stoi(item, nullptr, 16));
    out.insert(out.end(), repeat, v);
  }
  return out;
}

// The compile tests' working directory: the shared scratch directory, seen as a path.
class TempDir : public test_support::ScratchDir {
 public:
  TempDir() : ScratchDir("stickc") {}
  std::filesystem::path Path() const { return path(); }
};

// The image as the stick reads it, checked against its own header by the one stick image
// reader, check byte included.
struct Layout {
  bool valid = false;
  std::string problem;
  Bytes mt;                                     // empty: no MT string
  std::array<std::optional<Bytes>, 89> button;  // 1..88
  std::vector<Bytes> after;                     // analog blocks, then the mouse block
};

inline Layout ReadLayout(const Bytes& img) {
  Layout l;
  const auto read = formats::ReadStickImage(img);
  if (!read.layout) {
    l.problem = read.error;
    return l;
  }
  if (!read.layout->checkByteMatches) {
    l.problem = "check byte";
    return l;
  }
  l.mt = read.layout->mt;
  l.button = read.layout->button;
  l.after = read.layout->after;
  l.valid = true;
  return l;
}

struct Compiled {
  Bytes image;
  std::string error;  // the recorded text, empty without error
  int estimate = 0;
  long lines = 0;
  bool hbx = false, zrk = false, digital = false;
  Layout layout;
  std::optional<Bytes> Button(int block) const { return layout.button[block]; }
};

struct CompileSetup {
  std::map<std::string, std::string> files;  // further files, macro files among them
  std::string config;                        // CV.CFG text, if any
  std::string sourceName = "PROG.K7R";       // DOS name given to the compiler
  std::string sourceFile = "prog.k7r";       // the name on disk
  bool keyWaiting = false;
};

inline CompileSetup WithConfig(const std::string& cvCfg) {
  CompileSetup s;
  s.config = cvCfg;
  return s;
}

inline CompileSetup WithFiles(std::map<std::string, std::string> files) {
  CompileSetup s;
  s.files = std::move(files);
  return s;
}

inline Compiled Compile(const std::string& source, const CompileSetup& setup = {}) {
  TempDir dir;
  dir.Write(setup.sourceFile, source);
  for (const auto& [name, text] : setup.files) dir.Write(name, text);
  if (!setup.config.empty()) dir.Write("CV.CFG", setup.config);
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
  config::ToolConfig cfg;
  CompileInput in;
  in.sourceName = setup.sourceName;
  in.baseDir = dir.Path().string();
  in.config = &cfg;
  if (setup.keyWaiting) in.keyPending = [] { return true; };
  config::ReadStickConfig(cfg, in.hbxThrottle, in.baseDir);
  const CompileResult r = stick_compiler::Compile(in, reporter);
  Compiled out;
  out.image = r.image;
  out.estimate = r.byteEstimate;
  out.lines = r.lineCount;
  out.hbx = r.hbxThrottle;
  out.zrk = r.zrkThrottle;
  out.digital = r.throttleDigital;
  if (reporter.ErrorFlag()) out.error = reporter.Text();
  if (!out.image.empty()) out.layout = ReadLayout(out.image);
  return out;
}

// Words repeated with single blanks: Repeat("a", 3) is "a a a".
inline std::string Repeat(const std::string& word, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += (i ? " " : "") + word;
  return s;
}

}  // namespace stick_compiler::testing
