#pragma once
// Each program's option table: the one list the parser, --help, the bash completion script
// and the man pages' OPTIONS sections are made from.
#include <iosfwd>
#include <string>
#include <span>
#include <string_view>

#include "platform/command_line.h"

namespace app {

// The modes a command line chooses, as the option table's `modes` and `selectsMode` bits: the
// download run (no mode option given), --compile, --dump, --check and --card. An option given
// in a mode where it would do nothing is refused, as an unknown one is.
enum Mode : unsigned {
  kRunMode = 1,
  kCompileMode = 2,
  kDumpMode = 4,
  kCheckMode = 8,
  kCardMode = 16
};

// What a program says about itself besides its options.
struct ToolDescription {
  std::string_view program;                      // "k7rload"
  std::span<const std::string_view> usage;       // synopsis lines, without the program name
  std::span<const std::string_view> parameters;  // "NAME  what it does" lines
  std::string_view summary;                      // one line
  std::span<const platform::OptionSpec> options;
  std::string_view sourceExtension;  // ".K7R": what FILE completes to
};

const ToolDescription& StickDescription();
const ToolDescription& ThrottleDescription();

// This port's version (the project's, not the screens').
std::string_view PortVersion();
// Which link a run without --link takes; --help, the man pages and the README say it alike.
std::string_view DefaultLinkSentence();

// "--name=VALUE" or "--name"; "-h, -?, --help" for help.
std::string OptionForm(const platform::OptionSpec& o);

void WriteHelp(const ToolDescription& tool, std::ostream& out);
// `screenVersion`: the version the title line shows.
void WriteVersion(const ToolDescription& tool, std::string_view screenVersion, std::ostream& out);
// A bash completion script for the program, for bash-completion's completions directory.
void WriteBashCompletion(const ToolDescription& tool, std::ostream& out);

}  // namespace app
