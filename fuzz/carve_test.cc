/*
 * Pins down how one fuzz input is cut at its NUL bytes into a source, named macro parts and a
 * fourth part, and how its lines are counted.
 */
#include "fuzz/carve.h"

#include <gtest/gtest.h>

#include <string>

namespace fuzz {
namespace {

using namespace std::string_literals;

TEST(Carve, SplitsSourceMacrosAndExtra) {
  // The s suffix keeps the NULs in a literal, which would otherwise end at the first one.
  struct Case {
    std::string input;
    std::string source;
    std::vector<std::pair<std::string, std::string>> macros;
    std::string extra;
  } cases[] = {
      {"BTN S1 a\n", "BTN S1 a\n", {}, ""},
      {"MDEF PLANE\n\0PLANE\nFIRE=x\n"s, "MDEF PLANE\n", {{"PLANE", "FIRE=x\n"}}, ""},
      {"s\0A\na=1\0B\nb=2\0DLBEEP=0"s, "s", {{"A", "a=1"}, {"B", "b=2"}}, "DLBEEP=0"},
      // Names are kept to what is safe on disk; an unusable one gets a number.
      {"s\0../../etc/passwd\nx\0\nno name"s, "s", {{"etcpassw", "x"}, {"M2", "no name"}}, ""},
      // A NUL in the last part belongs to it.
      {"s\0a\n\0b\n\0x\0y"s, "s", {{"a", ""}, {"b", ""}}, "x\0y"s},
  };
  for (const auto& c : cases) {
    CarvedInput in = Carve(c.input);
    EXPECT_EQ(in.source, c.source);
    // Stops the test on a size mismatch, since the loop below indexes both lists.
    ASSERT_EQ(in.macros.size(), c.macros.size()) << c.source;
    for (std::size_t i = 0; i < c.macros.size(); ++i) {
      EXPECT_EQ(in.macros[i].baseName, c.macros[i].first);
      EXPECT_EQ(in.macros[i].text, c.macros[i].second);
    }
    EXPECT_EQ(in.extra, c.extra);
  }
}

// A lone CR ends a line, CR LF counts once, and a final terminator opens no further line.
TEST(Carve, CountsPhysicalLines) {
  EXPECT_EQ(PhysicalLines(""), 0);
  EXPECT_EQ(PhysicalLines("a"), 1);
  EXPECT_EQ(PhysicalLines("a\r\n"), 1);
  EXPECT_EQ(PhysicalLines("a\n\nb"), 3);
  EXPECT_EQ(PhysicalLines("a\rb\r"), 2);
  EXPECT_EQ(PhysicalLines("a\r\rb"), 3);
}

}  // namespace
}  // namespace fuzz
