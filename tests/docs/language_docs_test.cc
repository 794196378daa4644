// The language references in docs/ hold what the compilers do: every example is compiled by the
// real program (`--compile --output`) and must give the bytes written under it, its dump must
// compile to the same bytes, and every key name and keyword of the languages' tables is listed.
//
// An example is a fenced block "```k7r" or "```adv" ("```adv 256": for the 256-byte throttle)
// followed, right after its closing fence, by one "expect:" line. "```m7r NAME" and
// "```mdf NAME" blocks are macro files, written under NAME beside the examples that follow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lang/scan_codes.h"
#include "stick_compiler/keywords.h"
#include "testing/scratch_dir.h"
#include "throttle_compiler/keywords.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Doc(const std::string& name) {
  return ReadText(std::string(LOADERS_SOURCE_DIR) + "/docs/" + name);
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::istringstream in(s);
  for (std::string part; std::getline(in, part, sep);) parts.push_back(Trim(part));
  return parts;
}

struct Block {
  std::string info;  // the fence's words: "k7r", "adv 256", "m7r PLANE.M7R"
  std::string text;
  std::string expect;  // what follows "expect:"
  int line = 0;        // of the opening fence, for messages
};

std::vector<Block> Blocks(const std::string& doc) {
  std::vector<Block> blocks;
  std::istringstream in(doc);
  std::string line;
  int number = 0;
  Block* open = nullptr;
  bool expectNext = false;
  while (std::getline(in, line)) {
    ++number;
    if (expectNext) {
      expectNext = false;
      if (line.rfind("expect:", 0) == 0) blocks.back().expect = Trim(line.substr(7));
    }
    if (line.rfind("```", 0) != 0) {
      if (open) open->text += line + "\n";
      continue;
    }
    if (open) {
      open = nullptr;
      const std::string kind = blocks.back().info.substr(0, 3);
      expectNext = kind == "k7r" || kind == "adv";
      continue;
    }
    blocks.push_back({Trim(line.substr(3)), "", "", number});
    open = &blocks.back();
  }
  return blocks;
}

// "37*88 81 30" to bytes.
std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    const auto star = word.find('*');
    const int count = star == std::string::npos ? 1 : std::stoi(word.substr(star + 1));
    const auto value = static_cast<std::uint8_t>(std::stoi(word.substr(0, star), nullptr, 16));
    bytes.insert(bytes.end(), static_cast<std::size_t>(count), value);
  }
  return bytes;
}

std::string HexText(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (const auto b : bytes) {
    if (!s.empty()) s += ' ';
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

struct Compiled {
  int status = 0;
  std::string out, err;
  std::vector<std::uint8_t> image;
};

std::string Tool(const std::string& program) {
  const char* build = std::getenv("LOADERS_BUILD_DIR");
  return std::string(build ? build : ".") +
         (program == "k7rload" ? "/stick/k7rload" : "/throttle/svqload");
}

// Runs the real program in `dir` on the source `name`.
Compiled Compile(const test_support::ScratchDir& dir, const std::string& program,
                 const std::string& name, const std::string& memory) {
  const std::string tool = Tool(program);
  std::remove(dir.Path("OUT.BIN").c_str());
  const std::string command = "cd '" + dir.path() + "' && '" + tool +
                              "' --compile --diagnostics=original " + name +
                              (memory.empty() ? "" : " --memory=" + memory) +
                              " --output OUT.BIN > out.txt 2> err.txt < /dev/null";
  Compiled c;
  const int raw = std::system(command.c_str());
  c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  c.out = dir.Read("out.txt");
  c.err = dir.Read("err.txt");
  const std::string image = dir.Read("OUT.BIN");
  c.image.assign(image.begin(), image.end());
  return c;
}

// The dump of `image` (OUT.BIN in `dir`) compiled again: empty when it gives the same bytes,
// else what went wrong and the dump.
std::string DumpRoundTrip(const test_support::ScratchDir& dir, const std::string& program,
                          const std::string& memory, const std::vector<std::uint8_t>& image) {
  const std::string name = program == "k7rload" ? "ROUNDTRIP.K7R" : "ROUNDTRIP.ADV";
  const std::string command = "cd '" + dir.path() + "' && '" + Tool(program) +
                              "' --dump OUT.BIN > " + name + " 2> err.txt < /dev/null";
  const int raw = std::system(command.c_str());
  const std::string dump = dir.Read(name);
  if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
    return "the dump fails: " + dir.Read("err.txt") + dump;
  const auto back = Compile(dir, program, name, memory);
  if (back.status != 0) return "the dump does not compile: " + back.err + dump;
  if (back.image != image) return "the dump gives " + HexText(back.image) + "\n" + dump;
  return "";
}

// The stick image split as the docs name its parts; every part the expectation does not name
// has its value in an empty program.
std::map<std::string, std::string> StickParts(const std::vector<std::uint8_t>& image,
                                              std::string& problem) {
  std::map<std::string, std::string> parts;
  const std::size_t n = image.size();
  if (n < 98 || image[n - 2] != 0x81 || image[n - 1] != 0x30) {
    problem = "not a stick image: " + HexText(image);
    return parts;
  }
  unsigned sum = 0;
  for (std::size_t i = 3; i < n; ++i) sum += image[i];
  if (image[0] != (sum & 0xFF) || image[1] != ((n - 3) & 0xFF))
    problem = "bad check or length byte";
  parts["rate"] = HexText({image[3]});
  parts["flags"] = HexText({image[4]});
  parts["buttons"] = HexText({image[5]});
  const std::size_t blocksStart = image[6] - 23u;
  parts["mt"] = HexText({image.begin() + 7, image.begin() + static_cast<long>(blocksStart)});
  std::size_t at = blocksStart;
  for (int b = 1; b <= 88 && at < n; ++b) {
    const std::size_t size = image[at] == 0x37 ? 1 : 1 + (image[at] & 0x7F);
    parts["block " + std::to_string(b)] = HexText(
        {image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + size)});
    at += size;
  }
  parts["tail"] =
      at + 2 <= n ? HexText({image.begin() + static_cast<long>(at), image.end() - 2}) : "";
  return parts;
}

std::string UsedFigure(const std::string& summary) {
  const auto at = summary.find(" Used ");
  if (at == std::string::npos) return "";
  return summary.substr(at + 6, summary.find(' ', at + 6) - at - 6);
}

void CheckExamples(const std::string& docName, const std::string& program) {
  const test_support::ScratchDir dir("language_docs");
  int examples = 0;
  for (const auto& block : Blocks(Doc(docName))) {
    const auto words = Split(block.info, ' ');
    if (words.empty()) continue;
    const std::string kind = words[0];
    if (kind == "m7r" || kind == "mdf") {
      ASSERT_EQ(words.size(), 2u) << docName << ":" << block.line << ": a macro file needs a name";
      dir.Write(words[1], block.text);
      continue;
    }
    if (kind != "k7r" && kind != "adv") continue;
    SCOPED_TRACE(docName + ":" + std::to_string(block.line) + "\n" + block.text);
    ASSERT_FALSE(block.expect.empty()) << "an example needs an expect: line after it";
    ++examples;
    const std::string name = program == "k7rload" ? "EXAMPLE.K7R" : "EXAMPLE.ADV";
    dir.Write(name, block.text);
    const auto c = Compile(dir, program, name, words.size() > 1 ? words[1] : "");

    if (block.expect.rfind("error ", 0) == 0) {
      EXPECT_NE(c.status, 0);
      EXPECT_EQ(c.err, block.expect.substr(6) + "\n");
      continue;
    }
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(DumpRoundTrip(dir, program, words.size() > 1 ? words[1] : "", c.image), "");
    std::map<std::string, std::string> want;
    std::vector<std::uint8_t> wantImage;
    for (const auto& item : Split(block.expect, ';')) {
      const auto eq = item.find('=');
      if (eq == std::string::npos) {
        wantImage = Hex(item);
        continue;
      }
      const std::string key = Trim(item.substr(0, eq)), value = Trim(item.substr(eq + 1));
      if (key == "used") {
        EXPECT_EQ(UsedFigure(c.out), value) << c.out;
      } else {
        want[key] = HexText(Hex(value));
      }
    }

    if (program == "svqload") {
      // The whole image as sent: the bytes written, then zeros up to its end.
      const std::size_t sent = words.size() > 1 && words[1] == "256" ? 253 : 125;
      ASSERT_EQ(c.image.size(), sent);
      ASSERT_LE(wantImage.size(), sent);
      wantImage.resize(sent, 0);
      EXPECT_EQ(HexText(c.image), HexText(wantImage));
      EXPECT_TRUE(want.empty()) << "a throttle expectation is the image's bytes";
      continue;
    }
    std::string problem;
    auto got = StickParts(c.image, problem);
    EXPECT_EQ(problem, "");
    std::map<std::string, std::string> expected{
        {"rate", "01"}, {"flags", "80"}, {"buttons", "00"}, {"mt", "37"}, {"tail", ""}};
    for (int b = 1; b <= 88; ++b) expected["block " + std::to_string(b)] = "37";
    for (const auto& [key, value] : want) {
      EXPECT_TRUE(expected.count(key)) << "no part named \"" << key << "\"";
      expected[key] = value;
    }
    for (const auto& [key, value] : expected) EXPECT_EQ(got[key], value) << key;
  }
  EXPECT_GT(examples, 0) << docName << " has no examples";
}

TEST(LanguageDocs, StickExamplesGiveTheirBytes) { CheckExamples("stick-language.md", "k7rload"); }

TEST(LanguageDocs, ThrottleExamplesGiveTheirBytes) {
  CheckExamples("throttle-language.md", "svqload");
}

// A name as the docs' tables write it: a code span, "`` ` ``" for the backquote, "\|" for
// the bar inside a table.
std::string Span(std::string_view name) {
  if (name == "`") return "`` ` ``";
  if (name == "|") return "`\\|`";
  return "`" + std::string(name) + "`";
}

std::string CodeText(std::uint8_t code) { return HexText({code}); }

TEST(LanguageDocs, EveryKeyNameStandsInBothDocsWithItsCode) {
  const struct {
    const char* doc;
    std::uint8_t f7;
  } docs[] = {{"stick-language.md", 0x2F}, {"throttle-language.md", 0x83}};
  for (const auto& d : docs) {
    const std::string text = Doc(d.doc);
    for (const auto& key : lang::KeyNameTableWithF7(d.f7)) {
      const std::string row = "| " + Span(key.name) + " | " + CodeText(key.code) + " |";
      EXPECT_NE(text.find(row), std::string::npos) << d.doc << ": no row " << row;
    }
    for (std::size_t i = 0; i < lang::kShiftedChars.size(); ++i) {
      const char shifted = lang::kShiftedChars[i];
      if (shifted >= 'A' && shifted <= 'Z') continue;  // the letters are told once, as a rule
      const std::string row = "| " + Span(std::string_view(&shifted, 1)) + " | " +
                              Span(std::string_view(&lang::kUnshiftedChars[i], 1)) + " |";
      EXPECT_NE(text.find(row), std::string::npos) << d.doc << ": no row " << row;
    }
  }
}

// The keywords of a table text of fixed slots, each "/" + word + "/" padded with blanks; a
// word may run into the next slot ("/NOMOUSE/MDEF/" shares a "/").
std::vector<std::string> KeywordsOf(std::string_view row, std::size_t first, std::size_t width,
                                    std::size_t slots) {
  std::vector<std::string> words;
  for (std::size_t k = 0; k < slots; ++k) {
    const std::size_t start = first + k * width + 1;
    const std::size_t end = row.find('/', start + 1);
    words.emplace_back(row.substr(start, end - start));
  }
  return words;
}

TEST(LanguageDocs, EveryKeywordIsDocumented) {
  std::vector<std::string> stick;
  for (const auto row : stick_compiler::KeywordTable)
    for (auto& w : KeywordsOf(row, 7, 8, 16)) stick.push_back(std::move(w));
  const struct {
    const char* doc;
    std::vector<std::string> words;
  } docs[] = {{"stick-language.md", stick},
              {"throttle-language.md", KeywordsOf(throttle_compiler::kKeywordTable, 5, 6, 38)}};
  for (const auto& d : docs) {
    const std::string text = Doc(d.doc);
    for (const auto& w : d.words) {
      if (w[0] == '@') continue;  // the brackets as the lexer writes them
      EXPECT_NE(text.find("`" + w + "`"), std::string::npos) << d.doc << ": keyword " << w;
    }
  }
  EXPECT_EQ(stick.size(), 128u);
  EXPECT_EQ(stick.front(), "/U");
  EXPECT_EQ(stick[122], "NOMOUSE");
  EXPECT_EQ(stick.back(), "NOXIO");
}

}  // namespace
