#pragma once
// A working directory of its own for one test, removed with everything in it afterwards.
#include <stdlib.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class ScratchDir {
 public:
  // `prefix` names the directory under /tmp, so a test that left one behind can be told.
  explicit ScratchDir(std::string_view prefix) {
    std::string tmpl = "/tmp/" + std::string(prefix) + "_XXXXXX";
    path_ = ::mkdtemp(tmpl.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return Path(rel); }
  std::string Path(const std::string& rel) const { return path_ + "/" + rel; }

  // Creates the directories on the way; returns the file's full path.
  std::string Write(const std::string& rel, const std::string& text) const {
    const std::string full = Path(rel);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << text;
    return full;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(Path(rel)); }
  // Sets the modification time, so stamps are known and "touching" a file is exact.
  void SetMtime(const std::string& rel, std::time_t t) const {
    timeval tv[2] = {{t, 0}, {t, 0}};
    ::utimes(Path(rel).c_str(), tv);
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace test_support
