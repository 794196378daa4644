#include "throttle/run_options.h"

#include "platform/dos_names.h"

namespace throttle {

std::string SourceNameFrom(const std::string& param) {
  // svqload names even an empty parameter ".ADV"; the run has reported the missing name by then.
  return param.empty() ? ".ADV" : platform::DosSourceName(param, ".ADV");
}

RunOptions ParseRunOptions(const std::vector<std::string>& params) {
  const std::string file = params.empty() ? std::string() : params[0];
  RunOptions o;
  o.SourceName = SourceNameFrom(file);
  o.NoSourceGiven = file.empty();
  o.UseBiosLeds = params.size() >= 2 && !params[1].empty();
  return o;
}

}  // namespace throttle
