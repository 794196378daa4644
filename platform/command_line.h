#pragma once
// The command line the DOS way: positional parameters counted after every long option
// ("--name", "--name=value", or "--name value" for options that take a value) has been
// taken out, wherever it stood.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct CommandLine {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // name without "--", value

  bool Has(std::string_view name) const;
  // The last value given for the option.
  std::optional<std::string> Value(std::string_view name) const;
  // Positional parameter n counted from 1; empty when absent.
  std::string Param(std::size_t n) const;
};

// `valued` lists the options whose value may follow as the next argument.
CommandLine ParseCommandLine(int argc, const char* const* argv,
                             std::initializer_list<std::string_view> valued);

}  // namespace platform
