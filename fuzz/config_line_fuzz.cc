// Both CV.CFG line parsers on one line (cut at 255 characters, as the readers hand it over).
//
// Invariants: a line changes at most one setting; the plain parser never touches the stick's
// hardware options; no setting leaves its range (DLDELAY never negative, mouse driver 0..20,
// throttle 0..2, AUXIO only ever switched on); a line read twice has the effect of one; a line
// that does not begin with a known prefix changes nothing; and where the value holds no letter
// the two parsers agree on every DL key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/tool_config.h"
#include "fuzz/config_compare.h"
#include "fuzz/fuzz_check.h"
#include "platform/short_string.h"

namespace {

bool HasPrefix(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// True when the run of letters and digits right after the first "=" holds no letter: a plain
// number, on which the extended parser must read what the plain one reads.
bool ValueIsNumber(const std::string& upper) {
  auto eq = upper.find('=');
  if (eq == std::string::npos) return false;
  for (std::size_t i = eq + 1; i < upper.size(); ++i) {
    char c = upper[i];
    if (c >= 'A' && c <= 'Z') return false;
    if (c < '0' || c > '9') break;
  }
  return true;
}

void CheckRanges(const config::ToolConfig& c, const std::string& line) {
  FUZZ_CHECK(c.LedDelay >= 0, "negative delay from: " + line);
  FUZZ_CHECK(c.MouseType <= 20, "mouse driver " + std::to_string(c.MouseType) + " from: " + line);
  FUZZ_CHECK(c.ThrottleType <= 2, "throttle " + std::to_string(c.ThrottleType) + " from: " + line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line = platform::Short(std::string(reinterpret_cast<const char*>(data), size));
  const std::string upper = platform::TrimLeft(platform::UpperCase(line));
  const config::ToolConfig start;

  // Start the stick side from options already set, so that "leaves it unchanged" shows.
  config::ToolConfig stickStart;
  stickStart.MouseType = 7;
  stickStart.ThrottleType = 1;
  stickStart.AuxIO = true;

  config::ToolConfig plain = start, stick = start, stickSet = stickStart;
  config::ParseConfigLine(plain, line);
  config::ParseStickConfigLine(stick, line);
  config::ParseStickConfigLine(stickSet, line);

  FUZZ_CHECK(fuzz::ChangedSettings(start, plain) <= 1, fuzz::ConfigDifference(start, plain));
  FUZZ_CHECK(fuzz::ChangedSettings(start, stick) <= 1, fuzz::ConfigDifference(start, stick));
  FUZZ_CHECK(plain.MouseType == 0 && plain.ThrottleType == 0 && !plain.AuxIO,
             "plain parser set a stick option from: " + line);
  CheckRanges(plain, line);
  CheckRanges(stick, line);
  CheckRanges(stickSet, line);
  FUZZ_CHECK(stickSet.AuxIO, "AUXIO switched off by: " + line);

  if (!HasPrefix(upper, "DL"))
    FUZZ_CHECK(fuzz::ChangedSettings(start, plain) == 0, "plain parser used: " + line);
  if (!HasPrefix(upper, "DL") && !HasPrefix(upper, "K7R"))
    FUZZ_CHECK(fuzz::ChangedSettings(start, stick) == 0, "stick parser used: " + line);

  config::ToolConfig plainTwice = plain, stickTwice = stick;
  config::ParseConfigLine(plainTwice, line);
  config::ParseStickConfigLine(stickTwice, line);
  FUZZ_CHECK(fuzz::ConfigDifference(plain, plainTwice).empty(), "plain twice: " + line);
  FUZZ_CHECK(fuzz::ConfigDifference(stick, stickTwice).empty(), "stick twice: " + line);

  if (ValueIsNumber(upper)) {
    const std::string diff = fuzz::ConfigDifference(plain, stick, fuzz::Fields::DlOnly);
    FUZZ_CHECK(diff.empty(), diff + "from: " + line);
  }
  return 0;
}
