/*
 * Reads the options by position alone: a "Q" or "1" counts only as parameter 2 or 3.
 */
#include "stick/run_options.h"

#include "platform/dos_names.h"
#include "platform/short_string.h"

namespace stick {

RunOptions ParseRunOptions(const std::vector<std::string>& params) {
  // Counts from 1; a parameter past the end reads as empty.
  const auto param = [&params](std::size_t n) {
    return n <= params.size() ? params[n - 1] : std::string();
  };
  RunOptions o;
  const std::string p2 = param(2), p3 = param(3);
  o.UseBiosLeds = p2 == "1" || p3 == "1";
  o.QuietRun = platform::UpperCase(p2) == "Q" || platform::UpperCase(p3) == "Q";
  o.ThrottleUsesBiosLeds = !p2.empty();
  o.SourceName = platform::DosSourceName(param(1), ".K7R");
  return o;
}

}  // namespace stick
