#pragma once
// Test helpers for the throttle tool's flows: a scratch working directory, a record of every
// screen the flow showed, and a disk that fills up after a few bytes.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/ports.h"
#include "console/screen.h"

namespace throttle::flow_testing {

class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/svqload_test_XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& rel) const { return path_ + "/" + rel; }

  void Write(const std::string& rel, const std::string& text) const {
    std::ofstream(Path(rel), std::ios::binary) << text;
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

inline bool ShowsAt(const console::Screen& s, int col, int row, const std::string& text) {
  return s.TextAt(col, row, static_cast<int>(text.size())) == text;
}

// Every state the screen went through, so a box that is gone by the end can still be read.
class ScreenHistory : public console::ScreenObserver {
 public:
  // With a clock, each frame also keeps the moment it appeared.
  explicit ScreenHistory(console::Screen& screen, console::Clock* clock = nullptr)
      : screen_(screen), clock_(clock) {
    screen.SetObserver(this);
  }
  ~ScreenHistory() override { screen_.SetObserver(nullptr); }
  void ScreenChanged(const console::Screen& s) override {
    if (!frames.empty() && SameCells(frames.back(), s)) return;
    frames.push_back(s);
    atUs.push_back(clock_ ? clock_->NowUs() : 0);
  }
  void Clear() {
    frames.clear();
    atUs.clear();
  }
  // The first frame in which `text` stood at (col,row), or -1.
  int FirstWith(int col, int row, const std::string& text) const {
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (ShowsAt(frames[i], col, row, text)) return static_cast<int>(i);
    return -1;
  }
  // The last frame in which it stood: the moment before it was drawn over or cleared.
  int LastWith(int col, int row, const std::string& text) const {
    for (std::size_t i = frames.size(); i-- > 0;)
      if (ShowsAt(frames[i], col, row, text)) return static_cast<int>(i);
    return -1;
  }
  bool Showed(int col, int row, const std::string& text) const {
    return FirstWith(col, row, text) >= 0;
  }
  std::vector<console::Screen> frames;
  std::vector<std::int64_t> atUs;

 private:
  static bool SameCells(const console::Screen& a, const console::Screen& b) {
    for (int r = 1; r <= console::Screen::kRows; ++r)
      for (int c = 1; c <= console::Screen::kCols; ++c)
        if (!(a.At(c, r) == b.At(c, r))) return false;
    return true;
  }
  console::Screen& screen_;
  console::Clock* clock_;
};

// While alive, no file may grow past `bytes`: a write beyond fails as on a full disk.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

}  // namespace throttle::flow_testing
