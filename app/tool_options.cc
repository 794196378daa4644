#include "app/tool_options.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "app/link_names.h"

#ifndef LOADERS_VERSION
#error "the build gives the project's version as LOADERS_VERSION"
#endif

namespace app {
namespace {

using platform::OptionSpec;

constexpr std::array<std::string_view, 3> kSimAnswers{"enter", "backspace", "none"};
constexpr std::array<std::string_view, 8> kLedStates{"0", "1", "2", "3", "4", "5", "6", "7"};
constexpr std::array<std::string_view, 2> kMemorySizes{"128", "256"};
constexpr std::array<std::string_view, 2> kDiagnosticStyles{"located", "original"};

constexpr OptionSpec kCompile{.name = "compile",
                              .help = "compile only: no screen, keyboard or LEDs",
                              .selectsMode = kCompileMode};
constexpr OptionSpec kCheck{.name = "check",
                            .help = "the LED paths here, what each needs, and how long FILE takes",
                            .selectsMode = kCheckMode};
constexpr OptionSpec kOutput{
    .name = "output",
    .value = "FILE",
    .help = "with --compile: write the image to FILE; with --card: the card",
    .modes = kCompileMode | kCardMode,
    .writesFile = true};
constexpr OptionSpec kMemory{
    .name = "memory",
    .value = "SIZE",
    .accepts = kMemorySizes,
    .help =
        "with --compile, --card or --check: the throttle's memory (default 128); with --dump: "
        "the memory the image is for (default: its length tells)",
    .modes = kCompileMode | kCardMode | kDumpMode | kCheckMode};
constexpr OptionSpec kListing{.name = "listing",
                              .value = "FILE",
                              .help =
                                  "with --compile: one line per statement with the bytes it "
                                  "adds, to FILE or stdout",
                              .valueOptional = true,
                              .modes = kCompileMode,
                              .writesFile = true};
constexpr OptionSpec kCard{
    .name = "card",
    .help = "compile FILE and draw what each control sends as a printable SVG card",
    .selectsMode = kCardMode};
constexpr OptionSpec kDump{.name = "dump",
                           .value = "IMAGE",
                           .help = "print an image file as a program that compiles to it, and exit",
                           .selectsMode = kDumpMode};
constexpr OptionSpec kDiagnostics{.name = "diagnostics",
                                  .value = "STYLE",
                                  .accepts = kDiagnosticStyles,
                                  .help =
                                      "with --compile: errors as FILE:LINE:COL: with a caret "
                                      "(located), or as the screens say them",
                                  .modes = kCompileMode | kCardMode | kCheckMode};
constexpr OptionSpec kLink{.name = "link",
                           .value = "BACKEND",
                           .accepts = kLinkValues,
                           .help = "the LED link",
                           .modes = kRunMode};
constexpr OptionSpec kSimAnswer{.name = "sim-answer",
                                .value = "ANSWER",
                                .accepts = kSimAnswers,
                                .help = "the simulated controller's key at the download prompts",
                                .modes = kRunMode};
constexpr OptionSpec kSimLeds{
    .name = "sim-leds",
    .value = "N",
    .accepts = kLedStates,
    .help = "the simulated keyboard's lock LEDs, 0-7: 1 Scroll + 2 Num + 4 Caps",
    .modes = kRunMode};
constexpr OptionSpec kSimOut{.name = "sim-out",
                             .value = "FILE",
                             .help = "write the image bytes the simulated controller received",
                             .modes = kRunMode,
                             .writesFile = true};
constexpr OptionSpec kSimTrace{.name = "sim-trace",
                               .value = "FILE",
                               .help = "write one line per LED write",
                               .modes = kRunMode,
                               .writesFile = true};
constexpr OptionSpec kSerioTrace{
    .name = "serio-trace",
    .value = "FILE",
    .help = "with --link=serio: one line per LED write and its acknowledgement",
    .modes = kRunMode,
    .writesFile = true};
constexpr OptionSpec kHelp{.name = "help", .help = "show this help and exit"};
constexpr OptionSpec kVersion{.name = "version", .help = "show the version and exit"};

constexpr std::array kStickOptions{kCompile, kOutput,   kListing,    kDiagnostics, kCard,
                                   kDump,    kCheck,    kLink,       kSimAnswer,   kSimLeds,
                                   kSimOut,  kSimTrace, kSerioTrace, kHelp,        kVersion};
constexpr std::array kThrottleOptions{
    kCompile, kOutput,    kListing, kMemory, kDiagnostics, kCard,       kDump, kCheck,
    kLink,    kSimAnswer, kSimLeds, kSimOut, kSimTrace,    kSerioTrace, kHelp, kVersion};

constexpr std::array<std::string_view, 6> kStickUsage{
    "FILE [Q] [1] [OPTION]...",
    "--compile FILE [--output=FILE] [--listing[=FILE]] [--diagnostics=STYLE]",
    "--card FILE [--output=CARD]",
    "--dump IMAGE",
    "--check [FILE]",
    "--help | --version"};
constexpr std::array<std::string_view, 3> kStickParameters{
    "FILE  the programming file; \".K7R\" is added when the name has no dot",
    "Q     quiet: a file unchanged since its last download is skipped silently",
    "1     the stick image goes by the BIOS path (the keyboard lock flags)"};
constexpr std::array<std::string_view, 6> kThrottleUsage{
    "FILE [ANY] [OPTION]...",
    "--compile FILE [--memory=SIZE] [--output=FILE] [--listing[=FILE]] [--diagnostics=STYLE]",
    "--card FILE [--memory=SIZE] [--output=CARD]",
    "--dump IMAGE [--memory=SIZE]",
    "--check [FILE] [--memory=SIZE]",
    "--help | --version"};
constexpr std::array<std::string_view, 2> kThrottleParameters{
    "FILE  the programming file; \".ADV\" is added when the name has no dot",
    "ANY   any second parameter: the image goes by the BIOS path (the keyboard lock flags)"};

constexpr ToolDescription kStick{
    "k7rload",
    kStickUsage,
    kStickParameters,
    "Compiles a VELK stick programming file and downloads it through the keyboard LEDs.",
    kStickOptions,
    ".K7R"};
constexpr ToolDescription kThrottle{
    "svqload",
    kThrottleUsage,
    kThrottleParameters,
    "Compiles a Sarvek ZRK throttle programming file and downloads it through the keyboard LEDs.",
    kThrottleOptions,
    ".ADV"};

// A short fixed set is shown in place of the value's name; a longer one, or one with forms
// that carry a device, is listed after the help line.
bool ListsChoicesInline(const OptionSpec& o) {
  if (o.accepts.empty() || o.accepts.size() > 4) return false;
  return std::none_of(o.accepts.begin(), o.accepts.end(),
                      [](std::string_view c) { return platform::ChoiceBase(c) != c; });
}

std::string ValueForm(const OptionSpec& o) {
  if (!ListsChoicesInline(o)) return std::string(o.value);
  std::string s;
  for (const auto c : o.accepts) s += (s.empty() ? "" : "|") + std::string(c);
  return s;
}

std::string HelpLine(const OptionSpec& o) {
  std::string line(o.help);
  if (o.accepts.empty() || ListsChoicesInline(o)) return line;
  // Many plain values are a range the help states; forms with a device are always listed.
  const bool devices = std::any_of(o.accepts.begin(), o.accepts.end(),
                                   [](std::string_view c) { return platform::ChoiceBase(c) != c; });
  if (!devices && o.accepts.size() > 4) return line;
  line += ": ";
  for (std::size_t i = 0; i < o.accepts.size(); ++i)
    line += (i > 0 ? ", " : "") + std::string(o.accepts[i]);
  return line;
}

// The devices a link value with a device part completes to, after "BASE:".
struct DeviceGlob {
  std::string_view base, glob;
};
constexpr DeviceGlob kDeviceGlobs[] = {{"evdev", "/dev/input/event*"}};

// The word a value completes to: the choice without its "[:REST]" part.
std::string CompletionWords(const OptionSpec& o) {
  std::string words;
  for (const auto c : o.accepts)
    words += (words.empty() ? "" : " ") + std::string(platform::ChoiceBase(c));
  return words;
}

}  // namespace

const ToolDescription& StickDescription() { return kStick; }
const ToolDescription& ThrottleDescription() { return kThrottle; }

std::string_view PortVersion() { return LOADERS_VERSION; }

std::string_view DefaultLinkSentence() {
  return "Without --link: console (/dev/tty0) when it can be opened and its lock flags set, "
         "else evdev when a keyboard's device can be written.";
}

std::string OptionForm(const OptionSpec& o) {
  if (o.name == "help") return "-h, -?, --help";
  std::string form = "--" + std::string(o.name);
  if (o.valueOptional) return form + "[=" + ValueForm(o) + "]";
  if (!o.value.empty()) form += "=" + ValueForm(o);
  return form;
}

void WriteHelp(const ToolDescription& tool, std::ostream& out) {
  const std::string program(tool.program);
  for (std::size_t i = 0; i < tool.usage.size(); ++i)
    out << (i == 0 ? "Usage: " : "       ") << program << ' ' << tool.usage[i] << '\n';
  out << tool.summary << "\n\nParameters:\n";
  for (const auto p : tool.parameters) out << "  " << p << '\n';
  out << "\nOptions (they may stand anywhere; a value may also follow as the next word):\n";
  std::size_t width = 0;
  for (const auto& o : tool.options) width = std::max(width, OptionForm(o).size());
  for (const auto& o : tool.options) {
    const auto form = OptionForm(o);
    out << "  " << form << std::string(width + 2 - form.size(), ' ') << HelpLine(o) << '\n';
  }
  out << "\n"
      << DefaultLinkSentence()
      << "\n"
         "\nExit status: 0 for every ordinary end of a run (a compile error, a missing source\n"
         "and a declined download included: each has its screen); 1 for a compile error or a\n"
         "missing source with --compile or --card, for --dump of an image no source gives,\n"
         "and when there is no usable terminal or LED link; 2 for an error on the command\n"
         "line; the DOS error code when another file error ends the run (5 for a directory\n"
         "named as the source); 128 + N when signal N ends it.\n";
}

void WriteVersion(const ToolDescription& tool, std::string_view screenVersion, std::ostream& out) {
  out << tool.program << ' ' << PortVersion() << " (the screens show v" << screenVersion << ")\n";
}

void WriteBashCompletion(const ToolDescription& tool, std::ostream& out) {
  const std::string fn = "_" + std::string(tool.program);
  std::string words, valued;
  for (const auto& o : tool.options) {
    // An optional value is given only after "=", so the word completes without it.
    words += (words.empty() ? "" : " ") + ("--" + std::string(o.name)) +
             (o.value.empty() || o.valueOptional ? "" : "=");
    if (!o.value.empty() && !o.valueOptional)
      valued += (valued.empty() ? "" : "|") + ("--" + std::string(o.name));
  }
  out << "# bash completion for " << tool.program
      << "; made from its option table at build time, do not edit.\n"
      << fn << "()\n{\n"
      << "    local i=$COMP_CWORD cur=${COMP_WORDS[COMP_CWORD]} opt= lead=\n"
      << "    COMPREPLY=()\n"
      << "    # With '=' a word break, \"--link=si\" arrives as \"--link\" \"=\" \"si\".\n"
      << "    if [[ $cur == = ]]; then\n"
      << "        opt=${COMP_WORDS[i-1]} cur=\n"
      << "    elif (( i > 1 )) && [[ ${COMP_WORDS[i-1]} == = ]]; then\n"
      << "        opt=${COMP_WORDS[i-2]}\n"
      << "    elif [[ $cur == --*=* ]]; then\n"
      << "        opt=${cur%%=*} lead=${cur%%=*}= cur=${cur#*=}\n"
      << "    elif (( i > 1 )); then\n"
      << "        case ${COMP_WORDS[i-1]} in " << valued << ") opt=${COMP_WORDS[i-1]} ;; esac\n"
      << "    fi\n";
  for (const auto& d : kDeviceGlobs) {
    // "--link=evdev:/dev/in": ':' may break the word too, giving "evdev" ":" "/dev/in".
    const std::string base(d.base);
    out << "    local dev=\n"
        << "    if [[ -n $opt && $cur == " << base << ":* ]]; then\n"
        << "        dev=" << base << ": cur=${cur#" << base << ":}\n"
        << "    elif (( i > 1 )) && [[ ${COMP_WORDS[i-1]} == : && ${COMP_WORDS[i-2]} == " << base
        << " ]]; then\n"
        << "        dev=' '\n"
        << "    elif [[ $cur == : && ${COMP_WORDS[i-1]} == " << base << " ]]; then\n"
        << "        dev=' ' cur=\n"
        << "    fi\n"
        << "    if [[ -n $dev ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$(compgen -G '" << d.glob << "')\" -- \"$cur\"))\n"
        << "        [[ $dev != ' ' ]] && COMPREPLY=(\"${COMPREPLY[@]/#/$lead$dev}\")\n"
        << "        return 0\n"
        << "    fi\n";
  }
  out << "    case $opt in\n";
  for (const auto& o : tool.options) {
    if (o.value.empty()) continue;
    out << "        --" << o.name << ") ";
    if (o.accepts.empty())
      out << "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))";
    else
      out << "COMPREPLY=($(compgen -W \"" << CompletionWords(o) << "\" -- \"$cur\"))";
    out << " ;;\n";
  }
  out << "    esac\n"
      << "    if [[ -n $opt ]]; then\n"
      << "        [[ -n $lead ]] && COMPREPLY=(\"${COMPREPLY[@]/#/$lead}\")\n"
      << "        return 0\n"
      << "    fi\n"
      << "    if [[ $cur == -* ]]; then\n"
      << "        COMPREPLY=($(compgen -W \"" << words << "\" -- \"$cur\"))\n"
      << "        [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace "
         "2>/dev/null\n"
      << "        return 0\n"
      << "    fi\n"
      // FILE: the language's sources (in any case) and the directories on the way to them.
      << "    compopt -o filenames 2>/dev/null\n"
      << "    local f\n"
      << "    while IFS= read -r f; do\n"
      << "        [[ -d $f || ${f^^} == *" << tool.sourceExtension << " ]] && COMPREPLY+=(\"$f\")\n"
      << "    done < <(compgen -f -- \"$cur\")\n"
      << "}\n"
      << "complete -F " << fn << ' ' << tool.program << '\n';
}

}  // namespace app
