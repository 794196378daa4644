/*
 * Gives the process one temporary directory, made on first use, emptied and refilled on request,
 * and removed at normal exit.
 */
#include "fuzz/scratch_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fuzz {

ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/loaders_fuzz_XXXXXX";
  // mkdtemp overwrites the six X's in place, so the path is stored only after it succeeds.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create " + tmpl);
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::Clear() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

std::string ScratchDir::Write(const std::string& name, std::string_view bytes) {
  const std::string full = path_ + "/" + name;
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

ScratchDir& ScratchDir::ForProcess() {
  // An abort skips this object's destructor, so the files of a failing input stay on disk.
  static ScratchDir dir;
  return dir;
}

}  // namespace fuzz
