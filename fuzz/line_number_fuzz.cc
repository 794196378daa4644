// A record's number line as the readers take it: blanks around one optionally signed run of
// digits, nothing else. Every other line, and every number past 32 bits, is error 106 and never
// anything but platform::RunError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/dos_files.h"
#include "platform/run_error.h"

namespace {

struct Expected {
  bool valid = false;
  std::int64_t value = 0;
};

Expected Model(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  bool negative = false;
  if (b < e && (s[b] == '+' || s[b] == '-')) negative = s[b++] == '-';
  if (b == e) return {};
  std::int64_t v = 0;
  for (std::size_t i = b; i < e; ++i) {
    if (s[i] < '0' || s[i] > '9') return {};
    v = v * 10 + (s[i] - '0');
    if (v > 0xFFFFFFFFLL) return {};
  }
  return {true, negative ? -v : v};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const Expected want = Model(line);
  try {
    const std::int64_t got = platform::ParseLineNumber(line);
    FUZZ_CHECK(want.valid, "accepted a line that is not a number: " + line);
    FUZZ_CHECK(got == want.value, "read " + std::to_string(got) + " from: " + line);
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(!want.valid, "rejected the number " + std::to_string(want.value));
    FUZZ_CHECK(e.Code() == platform::kInvalidNumber, "code " + std::to_string(e.Code()));
  }
  return 0;
}
