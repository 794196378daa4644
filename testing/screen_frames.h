#pragma once
// Reading back the states a screen went through, so a box that is gone by the end can still
// be checked.
#include <string>
#include <vector>

#include "console/screen.h"

namespace test_support {

inline bool ShowsAt(const console::Screen& s, int col, int row, const std::string& text) {
  return s.TextAt(col, row, static_cast<int>(text.size())) == text;
}

// The first frame in which `text` stood at (col,row), or -1.
inline int FirstFrameWith(const std::vector<console::Screen>& frames, int col, int row,
                          const std::string& text) {
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (ShowsAt(frames[i], col, row, text)) return static_cast<int>(i);
  return -1;
}

// The last frame in which it stood: the moment before it was drawn over or cleared; or -1.
inline int LastFrameWith(const std::vector<console::Screen>& frames, int col, int row,
                         const std::string& text) {
  for (std::size_t i = frames.size(); i-- > 0;)
    if (ShowsAt(frames[i], col, row, text)) return static_cast<int>(i);
  return -1;
}

}  // namespace test_support
