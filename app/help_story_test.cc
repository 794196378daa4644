// --help, the man pages and the README tell one story: the man pages' SYNOPSIS is the usage
// --help prints, and all three say alike which link a run without --link takes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tool_options.h"

namespace app {
namespace {

std::string ReadSource(const std::string& rel) {
  std::ifstream in(std::string(LOADERS_SOURCE_DIR) + "/" + rel, std::ios::binary);
  EXPECT_TRUE(in) << rel;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Unescape(std::string s) {
  for (std::size_t p; (p = s.find("\\-")) != std::string::npos;) s.replace(p, 2, "-");
  return s;
}

// A macro line's arguments: words, or "quoted words" kept whole.
std::vector<std::string> Arguments(const std::string& rest) {
  std::vector<std::string> args;
  std::string cur;
  bool quoted = false, any = false;
  for (const char c : rest) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) args.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) args.push_back(cur);
  return args;
}

// The SYNOPSIS as it reads: one string per ".br"-separated form, the font macros' words
// joined as troff joins them (.B and .I with blanks, the alternating ones without, "\c" with
// nothing before the next line).
std::vector<std::string> Synopsis(const std::string& page) {
  std::istringstream in(ReadSource("docs/man/" + page));
  std::vector<std::string> forms;
  std::string form;
  bool inSynopsis = false, glue = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      if (inSynopsis) break;
      inSynopsis = line == ".SH SYNOPSIS";
      continue;
    }
    if (!inSynopsis) continue;
    if (line == ".br") {
      forms.push_back(form);
      form.clear();
      glue = false;
      continue;
    }
    const auto space = line.find(' ');
    const std::string macro = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    const bool joinsNext = rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "\\c") == 0;
    if (joinsNext) rest.resize(rest.size() - 2);
    std::string text;
    const auto args = Arguments(Unescape(rest));
    const bool alternating = macro.size() == 3;  // .RB .RI .BR .IR .BI
    for (std::size_t i = 0; i < args.size(); ++i)
      text += (i > 0 && !alternating ? " " : "") + args[i];
    form += (form.empty() || glue ? "" : " ") + text;
    glue = joinsNext;
  }
  if (!form.empty()) forms.push_back(form);
  return forms;
}

std::vector<std::string> HelpUsage(const ToolDescription& tool) {
  std::vector<std::string> forms;
  for (const auto u : tool.usage) forms.push_back(std::string(tool.program) + " " + std::string(u));
  return forms;
}

const ToolDescription* const kTools[] = {&StickDescription(), &ThrottleDescription()};

TEST(HelpStory, ManPageSynopsisIsTheUsageHelpPrints) {
  for (const auto* tool : kTools) {
    SCOPED_TRACE(std::string(tool->program));
    // The usage lines are what --help prints after "Usage: " and its indent.
    std::ostringstream help;
    WriteHelp(*tool, help);
    for (const auto& form : HelpUsage(*tool))
      EXPECT_NE(help.str().find(form + "\n"), std::string::npos) << form;
    EXPECT_EQ(Synopsis(std::string(tool->program) + ".1"), HelpUsage(*tool));
  }
}

// The text with markup taken out and every run of blanks and line ends made one blank.
std::string Flat(std::string text) {
  std::string out;
  for (const char c : Unescape(text)) {
    if (c == '`') continue;
    const bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

TEST(HelpStory, EveryoneSaysWhichLinkARunWithoutLinkTakes) {
  const std::string sentence(DefaultLinkSentence());
  EXPECT_NE(sentence.find("console"), std::string::npos);
  for (const auto* tool : kTools) {
    std::ostringstream help;
    WriteHelp(*tool, help);
    EXPECT_NE(help.str().find(sentence), std::string::npos) << tool->program;
    EXPECT_NE(Flat(ReadSource("docs/man/" + std::string(tool->program) + ".1")).find(sentence),
              std::string::npos)
        << tool->program << ".1";
  }
  EXPECT_NE(Flat(ReadSource("README.md")).find(sentence), std::string::npos);
}

}  // namespace
}  // namespace app
