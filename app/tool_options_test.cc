/*
 * Holds each tool's option table, parser, help text, version line and man page to one another, so
 * that a change in one that the others do not follow fails a test. The tests run the real parser
 * and writers and read the text back: HelpOptionNames and HelpLineOf pick the help apart,
 * ManPageOptionNames the roff source of the man page. What they find is compared with the table,
 * or with what Parse takes and refuses. Refusals are compared word for word, so rewording a
 * message means changing the expected line as well.
 */
#include "app/tool_options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace app {
namespace {

using platform::UsageError;

// args is taken by value and argv points into its strings, so they stay put until the parser has
// returned. The leading "tool" fills the place of the program name.
platform::CommandLine Parse(const ToolDescription& tool, std::vector<std::string> args) {
  std::vector<const char*> argv{"tool"};
  for (const auto& a : args) argv.push_back(a.c_str());
  return platform::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), tool.options);
}

// The "--name" of every line of the help's options list, as a user reads them.
std::set<std::string> HelpOptionNames(const ToolDescription& tool) {
  std::ostringstream help;
  WriteHelp(tool, help);
  std::istringstream lines(help.str());
  std::set<std::string> names;
  bool inOptions = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Options", 0) == 0) {
      inOptions = true;
      continue;
    }
    if (!inOptions) continue;
    if (line.empty()) break;
    // In "-h, -?, --help" the search for a double dash passes over the two short forms.
    const auto start = line.find("--");
    EXPECT_NE(start, std::string::npos) << line;
    // The name ends at a value, an optional value or a space: "--link=BACKEND" gives link,
    // "--listing[=FILE]" gives listing. With none of these, end is npos and the count below takes
    // the rest of the line.
    const auto end = line.find_first_of("=[ ", start);
    names.insert(line.substr(start + 2, end - start - 2));
  }
  return names;
}

// A value the option takes: its first choice, or any word when it takes any.
std::string SomeValue(const platform::OptionSpec& o) {
  if (o.accepts.empty()) return "OUT.BIN";
  // A choice such as "evdev[:DEVICE]" is cut to its base, as the bracketed part is notation and
  // not something to type.
  const auto base = std::string(platform::ChoiceBase(o.accepts.front()));
  return base;
}

const ToolDescription* const kTools[] = {&StickDescription(), &ThrottleDescription()};

TEST(ToolOptions, HelpListsExactlyWhatTheParserAccepts) {
  // Misspelt names go in beside the real ones, and the loop below adds both tools' options, so
  // each tool is also tried with options only the other has: --memory belongs to the throttle and
  // not to the stick.
  std::set<std::string> everyName{"memory", "lnk", "compil", "outputs", "sim", "helpme"};
  for (const auto* tool : kTools)
    for (const auto& o : tool->options) everyName.insert(std::string(o.name));

  for (const auto* tool : kTools) {
    SCOPED_TRACE(std::string(tool->program));
    const auto listed = HelpOptionNames(*tool);
    EXPECT_FALSE(listed.empty());
    for (const auto& name : everyName) {
      SCOPED_TRACE(name);
      const auto* spec = [&]() -> const platform::OptionSpec* {
        for (const auto& o : tool->options)
          if (o.name == name) return &o;
        return nullptr;
      }();
      // An option with a value name gets a valid value, so that a missing or wrong value cannot be
      // the reason for a refusal. Flags go bare because they refuse a value, and so do names this
      // tool lacks, where spec is null.
      const std::string arg =
          "--" + name + (spec && !spec->value.empty() ? "=" + SomeValue(*spec) : "");
      if (listed.count(name)) {
        EXPECT_NO_THROW(Parse(*tool, {"JET1", arg}));
        EXPECT_TRUE(Parse(*tool, {"JET1", arg}).Has(name));
      } else {
        // An option that is in the table but left out of the help also lands here; the parser
        // takes it, nothing is thrown and the test fails.
        EXPECT_THROW(Parse(*tool, {"JET1", arg}), UsageError);
      }
    }
  }
}

TEST(ToolOptions, EveryFixedValueListedIsTakenAndOthersAreRefused) {
  for (const auto* tool : kTools) {
    for (const auto& o : tool->options) {
      for (const auto choice : o.accepts) {
        const std::string base(platform::ChoiceBase(choice));
        EXPECT_NO_THROW(Parse(*tool, {"--" + std::string(o.name) + "=" + base})) << choice;
        // A base shorter than the choice means an optional device part: "evdev[:DEVICE]" must take
        // both "evdev" and "evdev:/dev/x", while plain "sim" must refuse "sim:x".
        if (base != choice) {
          EXPECT_NO_THROW(Parse(*tool, {"--" + std::string(o.name) + "=" + base + ":/dev/x"}));
        } else {
          EXPECT_THROW(Parse(*tool, {"--" + std::string(o.name) + "=" + base + ":x"}), UsageError);
        }
      }
      // An option without a list of choices has no fixed values to hold "bogus" against.
      if (!o.accepts.empty()) {
        EXPECT_THROW(Parse(*tool, {"--" + std::string(o.name) + "=bogus"}), UsageError) << o.name;
      }
    }
  }
}

// The option's line of the help: its form, then its help text.
std::pair<std::string, std::string> HelpLineOf(const ToolDescription& tool,
                                               const std::string& name) {
  std::ostringstream help;
  WriteHelp(tool, help);
  std::istringstream lines(help.str());
  for (std::string line; std::getline(lines, line);) {
    // This matches a prefix and the first hit wins, so a name that begins a longer option's name
    // finds whichever the help lists first.
    if (line.rfind("  --" + name, 0) != 0) continue;
    // The form runs from column 2 to the next double space. In "  --link=BACKEND  the LED link"
    // the gap is at 16, which leaves the 14 characters of "--link=BACKEND".
    const auto gap = line.find("  ", 2);
    const auto text = line.find_first_not_of(' ', gap);
    return {line.substr(2, gap - 2), line.substr(text)};
  }
  // An option that is not found gives two empty strings, which match none of the expected lines.
  return {};
}

// A few fixed values stand in the option's form; many, or values with a device part, are
// listed after its help; a range the help states is not spelt out.
TEST(ToolOptions, HelpShowsTheValuesAnOptionTakes) {
  using Line = std::pair<std::string, std::string>;
  EXPECT_EQ(HelpLineOf(StickDescription(), "sim-answer"),
            Line("--sim-answer=enter|backspace|none",
                 "the simulated controller's key at the download prompts"));
  EXPECT_EQ(HelpLineOf(StickDescription(), "diagnostics").first, "--diagnostics=located|original");
  EXPECT_EQ(HelpLineOf(ThrottleDescription(), "memory").first, "--memory=128|256");
  EXPECT_EQ(HelpLineOf(StickDescription(), "link"),
            Line("--link=BACKEND",
                 "the LED link: sim, evdev[:DEVICE], console[:TTY], serio[:serioN], "
                 "hidraw[:/dev/hidrawN]"));
  EXPECT_EQ(
      HelpLineOf(StickDescription(), "sim-leds"),
      Line("--sim-leds=N", "the simulated keyboard's lock LEDs, 0-7: 1 Scroll + 2 Num + 4 Caps"));
  EXPECT_EQ(HelpLineOf(StickDescription(), "listing").first, "--listing[=FILE]");
}

struct Refused {
  std::vector<std::string> args;
  std::string line;
};

// Two neighbouring letters swapped count as one slip: "lnik" still finds link, whose four letters
// allow one, and "lisitgn" is two swaps from listing. "lukn" is further off, so no name is
// suggested. A following word that starts with a double dash is not taken as a value, hence the
// refusal of "--link --compile".
TEST(ToolOptions, RefusalsNameTheWordAndTheNearestKnownOne) {
  const Refused cases[] = {
      {{"JET1", "--lnk=sim"}, "unknown option --lnk; did you mean --link?"},
      {{"--compil", "JET1"}, "unknown option --compil; did you mean --compile?"},
      {{"--outptu", "X"}, "unknown option --outptu; did you mean --output?"},
      // Two slips in a name of five letters or more, one in a shorter name.
      {{"--cheks"}, "unknown option --cheks; did you mean --check?"},
      {{"--lisitgn"}, "unknown option --lisitgn; did you mean --listing?"},
      {{"--lnik=sim"}, "unknown option --lnik; did you mean --link?"},
      {{"--lukn=sim"}, "unknown option --lukn"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--memory=256"}, "unknown option --memory"},
      {{"--link=evdv"},
       "--link takes sim, evdev[:DEVICE], console[:TTY], serio[:serioN] or hidraw[:/dev/hidrawN], "
       "not \"evdv\"; did you "
       "mean evdev?"},
      {{"--link=sim:x"},
       "--link takes sim, evdev[:DEVICE], console[:TTY], serio[:serioN] or hidraw[:/dev/hidrawN], "
       "not \"sim:x\""},
      {{"--link=evdev:"},
       "--link takes sim, evdev[:DEVICE], console[:TTY], serio[:serioN] or hidraw[:/dev/hidrawN], "
       "not \"evdev:\""},
      {{"--sim-answer=bakspace"},
       "--sim-answer takes enter, backspace or none, not \"bakspace\"; did you mean backspace?"},
      {{"--sim-leds=8"}, "--sim-leds takes 0, 1, 2, 3, 4, 5, 6 or 7, not \"8\""},
      {{"JET1", "--output"}, "--output needs a value (FILE)"},
      {{"--output="}, "--output needs a value (FILE)"},
      {{"--link", "--compile"}, "--link needs a value (BACKEND)"},
      {{"--compile=yes"}, "--compile takes no value"},
      {{"--help=me"}, "--help takes no value"},
  };
  for (const auto& c : cases) {
    try {
      Parse(StickDescription(), c.args);
      // Reached only when nothing was thrown; the failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << c.line << ": accepted";
    } catch (const UsageError& e) {
      EXPECT_EQ(e.what(), c.line);
    }
  }
  // Tried apart from the cases above, which go through the stick's table, where --memory is
  // unknown whatever its value.
  try {
    Parse(ThrottleDescription(), {"--memory=512"});
    ADD_FAILURE() << "--memory=512 accepted";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "--memory takes 128 or 256, not \"512\"");
  }
}

TEST(ToolOptions, DosParametersStayAsTheyWere) {
  // Single-dash words were file names to the DOS tools; only -h and -? ask for help.
  const auto cl =
      Parse(StickDescription(), {"-H", "--link", "sim", "q", "-x", "1", "--sim-out", "R.BIN"});
  // "sim" and "R.BIN" are missing here because the options before them took them as values. "-H"
  // stays a parameter, as the short help forms are case-sensitive.
  EXPECT_EQ(cl.positional, (std::vector<std::string>{"-H", "q", "-x", "1"}));
  EXPECT_EQ(cl.Value("link"), "sim");
  EXPECT_EQ(cl.Value("sim-out"), "R.BIN");
  EXPECT_FALSE(cl.Has("help"));
  for (const char* help : {"-h", "-?", "--help"}) {
    const auto h = Parse(ThrottleDescription(), {"JET1", help});
    EXPECT_TRUE(h.Has("help")) << help;
    EXPECT_EQ(h.positional, std::vector<std::string>{"JET1"}) << help;
  }
}

TEST(ToolOptions, VersionNamesThePortAndTheScreens) {
  std::ostringstream out;
  WriteVersion(ThrottleDescription(), "6.00", out);
  EXPECT_EQ(out.str(), "svqload " + std::string(PortVersion()) + " (the screens show v6.00)\n");
  EXPECT_FALSE(PortVersion().empty());
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The options a man page's OPTIONS section describes: the "\-\-name" at the start of each
// tag line after ".TP", and "-h"/"-?" given as "\-h" "\-?".
std::set<std::string> ManPageOptionNames(const std::string& page, std::string* version) {
  // A page that cannot be opened fails here, and the empty set returned then fails the comparison
  // with the table too.
  std::ifstream in(std::string(LOADERS_SOURCE_DIR) + "/docs/man/" + page);
  EXPECT_TRUE(in) << page;
  std::set<std::string> names;
  bool inOptions = false, tagNext = false;
  for (std::string line; std::getline(in, line);) {
    // The whole title line is handed back through version, which must not be null; the caller
    // looks for the program name and version in it.
    if (line.rfind(".TH ", 0) == 0) *version = line;
    if (line.rfind(".SH ", 0) == 0) {
      inOptions = line == ".SH OPTIONS";
      continue;
    }
    if (!inOptions) continue;
    if (line == ".TP") {
      tagNext = true;
      continue;
    }
    if (!tagNext) continue;
    // Only the line right after ".TP" is a tag, so an option mentioned in the running text is not
    // counted as described.
    tagNext = false;
    const auto dashes = line.find("\\-\\-");
    EXPECT_NE(dashes, std::string::npos) << page << ": " << line;
    if (dashes == std::string::npos) continue;
    // Skips the four characters of the two escaped dashes.
    const auto start = dashes + 4;
    auto end = start;
    // Steps over letters and digits one at a time and over an escaped dash as a pair.
    // "\-\-sim\-leds=N" stops at the equals sign and leaves "sim\-leds", which the loop below
    // turns into "sim-leds".
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) ||
                                 line.compare(end, 2, "\\-") == 0))
      end += line[end] == '\\' ? 2 : 1;
    std::string name = line.substr(start, end - start);
    for (std::size_t p; (p = name.find("\\-")) != std::string::npos;) name.replace(p, 2, "-");
    names.insert(name);
    if (name == "help") {
      EXPECT_NE(line.find("\\-h"), std::string::npos) << line;
      EXPECT_NE(line.find("\\-?"), std::string::npos) << line;
    }
  }
  return names;
}

TEST(ToolOptions, ManPagesDescribeExactlyTheTableOptionsAndThisVersion) {
  for (const auto* tool : kTools) {
    const std::string page = std::string(tool->program) + ".1";
    std::string th;
    const auto described = ManPageOptionNames(page, &th);
    std::set<std::string> table;
    for (const auto& o : tool->options) table.insert(std::string(o.name));
    // Comparing whole sets catches both an option the page leaves out and one the table no longer
    // has.
    EXPECT_EQ(described, table) << page;
    EXPECT_NE(th.find(std::string(tool->program) + " " + std::string(PortVersion())),
              std::string::npos)
        << page << ": " << th;
  }
}

}  // namespace
}  // namespace app
