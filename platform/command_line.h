#pragma once
// The command line the DOS way: positional parameters counted after every long option
// ("--name", "--name=value", or "--name value" for options that take a value) has been
// taken out, wherever it stood. A tool's option table (OptionSpec) makes the parser strict:
// anything not in it ends the run with a UsageError before anything else happens.
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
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

// One long option of a tool.
struct OptionSpec {
  std::string_view name = {};  // without "--"
  // What its value is called in the help ("FILE"); empty: the option takes no value.
  std::string_view value = {};
  // The values it takes when they are a fixed set, else empty. "evdev[:DEVICE]" stands for
  // "evdev" alone or "evdev:" followed by anything.
  std::span<const std::string_view> accepts = {};
  std::string_view help = {};  // one line
  // The value may be left out ("--name" alone); it is then given only as "--name=VALUE", so
  // the next word stays a parameter.
  bool valueOptional = false;
  // The tool's modes (bits of its own choosing) in which the option has an effect; 0: all.
  unsigned modes = 0;
  // Non-zero: the option chooses this mode (one bit of `modes`'s kind).
  unsigned selectsMode = 0;
  // The value names a file the tool writes.
  bool writesFile = false;
};

// What the strict parser refuses; what() is the one line for stderr, without the program name.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether `value` is one the choice "base" or "base[:REST]" stands for.
bool ChoiceAccepts(std::string_view choice, std::string_view value);
// The choice's word without its "[:REST]" part.
std::string_view ChoiceBase(std::string_view choice);
// The candidate nearest to `typed` when it is near enough to be a slip of the fingers; empty
// otherwise.
std::string_view Nearest(std::string_view typed, std::span<const std::string_view> candidates);

// `valued` lists the options whose value may follow as the next argument; nothing is refused.
CommandLine ParseCommandLine(int argc, const char* const* argv,
                             std::initializer_list<std::string_view> valued);

// Only the options in `table` are taken, with the values they accept; "-h" and "-?" stand for
// "--help". Throws UsageError for an unknown option, a value an option does not take, a value
// given to an option that takes none, an option that needs a value and got none, and an option
// given twice with different values (a repeat with the same value is harmless).
CommandLine ParseCommandLine(int argc, const char* const* argv, std::span<const OptionSpec> table);

}  // namespace platform
