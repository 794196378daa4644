#include "platform/command_line.h"

#include <algorithm>

namespace platform {

bool CommandLine::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const auto& o) { return o.first == name; });
}

std::optional<std::string> CommandLine::Value(std::string_view name) const {
  std::optional<std::string> v;
  for (const auto& o : options)
    if (o.first == name) v = o.second;
  return v;
}

std::string CommandLine::Param(std::size_t n) const {
  return n >= 1 && n <= positional.size() ? positional[n - 1] : std::string();
}

CommandLine ParseCommandLine(int argc, const char* const* argv,
                             std::initializer_list<std::string_view> valued) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.size() > 2 && a.substr(0, 2) == "--") {
      a.remove_prefix(2);
      auto eq = a.find('=');
      if (eq != std::string_view::npos) {
        cl.options.emplace_back(std::string(a.substr(0, eq)), std::string(a.substr(eq + 1)));
      } else if (std::find(valued.begin(), valued.end(), a) != valued.end() && i + 1 < argc) {
        cl.options.emplace_back(std::string(a), argv[++i]);
      } else {
        cl.options.emplace_back(std::string(a), std::string());
      }
      continue;
    }
    cl.positional.emplace_back(a);
  }
  return cl;
}

}  // namespace platform
