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
#include "lang/diagnostics.h"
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

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stickc-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const {
    const auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

// The image as the stick reads it, checked against its own header.
struct Layout {
  bool valid = false;
  std::string problem;
  Bytes mt;                                  // empty: no MT string
  std::array<std::optional<Bytes>, 89> button;  // 1..88
  std::vector<Bytes> after;                  // analog blocks, then the mouse block
};

inline Layout ReadLayout(const Bytes& img) {
  Layout l;
  auto fail = [&](const std::string& why) {
    l.problem = why;
    return l;
  };
  const std::size_t n = img.size();
  if (n < 98) return fail("shorter than the smallest image");
  if (img[1] != (n - 3) % 256) return fail("byte 1 does not give the length");
  if (img[2] != (n - 3) / 256 + (img[1] != 0)) return fail("byte 2 does not give the pages");
  unsigned sum = 0;
  for (std::size_t i = 3; i < n; ++i) sum += img[i];
  if (img[0] != sum % 256) return fail("check byte");
  if ((img[4] & 0x80) == 0) return fail("byte 4 without 0x80");
  const std::size_t m = img[6] - 30;
  std::size_t i = 7;
  if (!(m == 1 && img[7] == 0x37)) l.mt.assign(img.begin() + 7, img.begin() + 7 + m);
  i += m;
  auto take = [&](Bytes& into) {
    if (i >= n) return false;
    const std::size_t len = img[i] & 0x7F;
    if ((img[i] & 0x80) == 0 || i + 1 + len > n) return false;
    into.assign(img.begin() + i + 1, img.begin() + i + 1 + len);
    i += 1 + len;
    return true;
  };
  for (int b = 1; b <= 88; ++b) {
    if (i < n && img[i] == 0x37) {
      ++i;
      continue;
    }
    Bytes data;
    if (!take(data)) return fail("block " + std::to_string(b) + " runs past the end");
    l.button[b] = data;
  }
  while (i + 2 < n) {
    Bytes data;
    if (!take(data)) return fail("block after 88 runs past the end");
    l.after.push_back(data);
  }
  if (i + 2 != n || img[n - 2] != 0x81 || img[n - 1] != 0x30) return fail("closing bytes");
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
