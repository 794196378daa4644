#pragma once
// A private directory for the files a fuzz input is carved into. Each input starts from an
// empty directory, so no input sees the files of the one before.
#include <string>
#include <string_view>

namespace fuzz {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // Removes every entry, keeps the directory.
  void Clear();
  // Writes `bytes` to `name` inside the directory and returns the full path.
  std::string Write(const std::string& name, std::string_view bytes);

  // The one directory of this process (a fuzz target runs one input at a time).
  static ScratchDir& ForProcess();

 private:
  std::string path_;
};

}  // namespace fuzz
