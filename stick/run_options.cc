#include "stick/run_options.h"

#include "platform/dos_names.h"
#include "platform/short_string.h"

namespace stick {

RunOptions ParseRunOptions(const platform::CommandLine& cl) {
  RunOptions o;
  const std::string p2 = cl.Param(2), p3 = cl.Param(3);
  o.UseBiosLeds = p2 == "1" || p3 == "1";
  o.QuietRun = platform::UpperCase(p2) == "Q" || platform::UpperCase(p3) == "Q";
  o.ThrottleUsesBiosLeds = !p2.empty();
  o.SourceName = platform::DosSourceName(cl.Param(1), ".K7R");
  return o;
}

}  // namespace stick
