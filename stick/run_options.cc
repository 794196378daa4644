#include "stick/run_options.h"

#include <algorithm>

#include "platform/short_string.h"

namespace stick {

RunOptions ParseRunOptions(const platform::CommandLine& cl) {
  RunOptions o;
  const std::string p2 = cl.Param(2), p3 = cl.Param(3);
  o.UseBiosLeds = p2 == "1" || p3 == "1";
  o.QuietRun = platform::UpperCase(p2) == "Q" || platform::UpperCase(p3) == "Q";
  o.ThrottleUsesBiosLeds = !p2.empty();
  o.SourceName = platform::Short(platform::UpperCase(cl.Param(1)));
  if (!o.SourceName.empty() && o.SourceName.find('.') == std::string::npos)
    o.SourceName = platform::Join(o.SourceName, ".K7R");
  return o;
}

SplitName SplitSourceName(const std::string& sourceName) {
  const std::string s = sourceName.substr(0, 79);
  const auto sep = s.find_last_of("\\/:");
  const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  std::string rest = s.substr(nameStart);
  const auto dot = rest.rfind('.');
  SplitName out;
  out.dir = s.substr(0, std::min<std::size_t>(nameStart, 67));
  out.name = rest.substr(0, std::min<std::size_t>(dot == std::string::npos ? rest.size() : dot, 8));
  if (dot != std::string::npos) out.ext = rest.substr(dot, 4);
  return out;
}

}  // namespace stick
