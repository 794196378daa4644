#pragma once
// Test fixtures for the throttle tool: a scratch working directory, a disk that fills up, and
// the user who answers the prompts of a whole run.
#include "testing/full_disk.h"
#include "testing/scratch_dir.h"
#include "testing/screen_user.h"

namespace throttle::testing {

using test_support::FullDisk;
using test_support::ShowsAt;

class ScratchDir : public test_support::ScratchDir {
 public:
  ScratchDir() : test_support::ScratchDir("svqload_test") {}
};

using test_support::ScreenUser;

}  // namespace throttle::testing
