#pragma once
// The DOS code of the platform::RunError `f` ends with; 0 when it ends normally.
#include <functional>

#include "platform/run_error.h"

namespace test_support {

inline int RunErrorCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::RunError& e) {
    return e.Code();
  }
  return 0;
}

}  // namespace test_support
