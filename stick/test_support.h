#pragma once
// Test fixtures for the stick tool: a scratch working directory, a disk that fills up, and a
// user who reads the screen and presses keys when a prompt appears.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/test_console.h"

namespace stick::testing {

class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/k7rload_test_XXXXXX";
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

// A user in front of the screen: when a text first shows at its place, the user presses the
// given keys a moment later (as a person would, after reading it). Every state the screen went
// through is kept, so boxes that are gone by the end can still be checked.
class ScreenUser : public console::ScreenObserver {
 public:
  ScreenUser(console::Screen& screen, console::ScriptedKeys& keys, console::VirtualClock& clock)
      : screen_(screen), keys_(keys), clock_(clock) {
    screen.SetObserver(this);
  }
  ~ScreenUser() override { screen_.SetObserver(nullptr); }

  void When(int col, int row, std::string text, std::string keys, std::int64_t afterUs = 300'000) {
    rules_.push_back({col, row, std::move(text), std::move(keys), afterUs, false});
  }

  void ScreenChanged(const console::Screen& s) override {
    frames.push_back(s);
    times.push_back(clock_.NowUs());
    for (auto& r : rules_) {
      if (r.fired || s.TextAt(r.col, r.row, static_cast<int>(r.text.size())) != r.text) continue;
      r.fired = true;
      std::int64_t at = clock_.NowUs() + r.afterUs;
      for (char c : r.keys) keys_.TypeAt(static_cast<unsigned char>(c), at++);
    }
  }

  // The first kept state in which `text` stood at (col,row), or -1.
  int FirstWith(int col, int row, const std::string& text) const {
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (frames[i].TextAt(col, row, static_cast<int>(text.size())) == text)
        return static_cast<int>(i);
    return -1;
  }
  bool Showed(int col, int row, const std::string& text) const {
    return FirstWith(col, row, text) >= 0;
  }
  // The kept state in which `text` last stood at (col,row); the final screen when none.
  const console::Screen& LastWith(int col, int row, const std::string& text) const {
    for (std::size_t i = frames.size(); i-- > 0;)
      if (frames[i].TextAt(col, row, static_cast<int>(text.size())) == text) return frames[i];
    return screen_;
  }

  std::vector<console::Screen> frames;
  std::vector<std::int64_t> times;  // when each kept state was drawn

 private:
  struct Rule {
    int col, row;
    std::string text, keys;
    std::int64_t afterUs;
    bool fired;
  };
  console::Screen& screen_;
  console::ScriptedKeys& keys_;
  console::VirtualClock& clock_;
  std::vector<Rule> rules_;
};

}  // namespace stick::testing
