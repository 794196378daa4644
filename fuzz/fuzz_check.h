#pragma once
// An invariant of a fuzz target. A broken one aborts, which libFuzzer records as a finding and
// the replay driver as a failed run; the message says which invariant and why.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void InvariantBroken(const char* file, int line, const char* cond,
                                         const std::string& detail) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %s\n", file, line, cond, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond, detail)                                               \
  do {                                                                         \
    if (!(cond)) ::fuzz::InvariantBroken(__FILE__, __LINE__, #cond, (detail)); \
  } while (0)
