/*
 * Turns argv into one ToolSettings or throws a UsageError. The parser first holds the words
 * against the option table; ReadSettings then finds the mode, refuses options that do nothing in
 * it and files written twice, and copies the values last. The copying code therefore relies on the
 * table having limited the fixed values and does not check them again.
 */
#include "app/tool_settings.h"

#include <filesystem>
#include <system_error>

#include "platform/command_line.h"

namespace app {
namespace {

using platform::OptionSpec;
using platform::UsageError;

const OptionSpec& SpecOf(const ToolDescription& tool, const std::string& name) {
  for (const auto& o : tool.options)
    if (o.name == name) return o;
  // The parser takes only the table's options.
  throw UsageError("unknown option --" + name);
}

std::string ModeWords(unsigned mode) {
  switch (mode) {
    case kCompileMode:
      return "--compile";
    case kDumpMode:
      return "--dump";
    case kCheckMode:
      return "--check";
    case kCardMode:
      return "--card";
    default:
      return "a download run";
  }
}

// "--compile", "--compile or --dump", "--compile, --dump or --check".
std::string ModesWords(unsigned modes) {
  std::string words;
  // left counts the modes still to be named. For compile, dump and check (2 + 4 + 8 = 14) it
  // starts at 3, and the words are followed by a comma at 2, "or" at 1 and nothing at 0.
  int left = __builtin_popcount(modes);
  for (unsigned bit : {kRunMode, kCompileMode, kDumpMode, kCheckMode, kCardMode}) {
    if ((modes & bit) == 0) continue;
    --left;
    words += ModeWords(bit) + (left > 1 ? ", " : left == 1 ? " or " : "");
  }
  return words;
}

// One file under two names ("x", "./x") is one file; an existing one also by any link to it.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Comparing the paths as text also works for outputs that do not exist yet, where equivalent()
  // reports an error and the answer is no.
  const auto na = fs::absolute(a, ec).lexically_normal();
  const auto nb = fs::absolute(b, ec).lexically_normal();
  if (na == nb) return true;
  return fs::equivalent(a, b, ec) && !ec;
}

ledlink::LinkOptions LinkOptionsFrom(const platform::CommandLine& cl) {
  ledlink::LinkOptions o;
  if (const auto choice = cl.Value("link")) {
    // Splits at the first colon only, so a device may contain more. "evdev:/dev/x" gives evdev and
    // /dev/x; plain "sim" leaves the device at its default.
    const auto colon = choice->find(':');
    o.backend = choice->substr(0, colon);
    if (colon != std::string::npos) o.device = choice->substr(colon + 1);
  }
  if (const auto a = cl.Value("sim-answer")) {
    if (*a == "backspace") o.simAnswer = ledlink::LinkOptions::SimAnswer::Backspace;
    if (*a == "none") o.simAnswer = ledlink::LinkOptions::SimAnswer::None;
  }
  // The table takes only the digits 0 to 7.
  if (const auto l = cl.Value("sim-leds")) o.simUserLeds = static_cast<std::uint8_t>((*l)[0] - '0');
  o.simOut = cl.Value("sim-out").value_or("");
  o.simTrace = cl.Value("sim-trace").value_or("");
  o.serioTrace = cl.Value("serio-trace").value_or("");
  return o;
}

}  // namespace

ToolSettings ReadSettings(const ToolDescription& tool, int argc, const char* const* argv) {
  const auto cl = platform::ParseCommandLine(argc, argv, tool.options);
  ToolSettings s;
  s.help = cl.Has("help");
  s.version = cl.Has("version");
  s.params = cl.positional;
  // The mode stays kRunMode here even if another was asked for.
  if (s.help || s.version) return s;

  const std::string* modeOption = nullptr;
  for (const auto& [name, value] : cl.options) {
    const auto& spec = SpecOf(tool, name);
    // Zero marks an option that chooses no mode; choosing the mode already set is no conflict.
    if (spec.selectsMode == 0 || spec.selectsMode == s.mode) continue;
    if (modeOption != nullptr)
      throw UsageError("--" + *modeOption + " and --" + name + " are two modes; give one");
    modeOption = &name;
    s.mode = static_cast<Mode>(spec.selectsMode);
  }
  // A second pass, because an option may stand before the one that sets its mode. Zero in modes
  // means it goes with every mode.
  for (const auto& [name, value] : cl.options) {
    const auto& spec = SpecOf(tool, name);
    if (spec.modes == 0 || (spec.modes & s.mode) != 0) continue;
    throw UsageError("--" + name + " does nothing " +
                     (s.mode == kRunMode ? "in a download run" : "with " + ModeWords(s.mode)) +
                     "; it goes with " + ModesWords(spec.modes));
  }
  std::vector<const std::pair<std::string, std::string>*> written;
  for (const auto& option : cl.options) {
    // An empty value names no file, as with a listing sent to stdout.
    if (!SpecOf(tool, option.first).writesFile || option.second.empty()) continue;
    for (const auto* before : written)
      if (before->first != option.first && SameFile(before->second, option.second))
        throw UsageError("--" + before->first + " and --" + option.first + " both write " +
                         option.second + "; give each its own file");
    written.push_back(&option);
  }

  s.compile.output = cl.Value("output");
  s.compile.listing = cl.Value("listing");
  if (cl.Value("diagnostics") == std::optional<std::string>("original"))
    s.compile.diagnostics = DiagnosticStyle::Original;
  if (const auto m = cl.Value("memory")) s.compile.memory = *m == "256" ? 256 : 128;
  s.dumpImage = cl.Value("dump").value_or("");
  s.link = LinkOptionsFrom(cl);
  return s;
}

}  // namespace app
