/*
 * Compiles whole sources and checks how the statement loop ends: with button bytes and settings,
 * or with a message that names the line. The first group covers ordinary statements and their
 * errors; the BadInput group feeds in endless macros, overlong lines, NUL bytes, random data and a
 * ten-megabyte source.
 */
#include <gtest/gtest.h>

#include <random>

#include "stick_compiler/compile_fixture.h"

namespace stick_compiler::testing {
namespace {

// A lone RATE or USE reads EOF as its argument, which is neither a number nor an option. "RATE
// 32768" goes wrong twice, first in the lexer and then in DoRate; the lexer's message is the one
// kept.
TEST(StatementLoopTest, ErrorsCarryTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"a", "ERROR at line 1: Device ID or Command Function Expected"},
      {"BTN S1 a\nREM\n\n  foo", "ERROR at line 4: Device ID or Command Function Expected"},
      {"BTN S1 a )", "ERROR at line 1: Device ID or Command Function Expected"},
      {"\nRATE X", "ERROR at line 2: Invalid Rate Parameter"},
      {"RATE", "ERROR at line 1: Invalid Rate Parameter"},
      {"USE FOO", "ERROR at line 1: Unrecognized USE Option"},
      {"USE", "ERROR at line 1: Unrecognized USE Option"},
      {"USE MTYPE TRUE", "ERROR at line 1: Invalid Mouse Driver ID"},
      {"USE MTYPE NONE", "ERROR at line 1: Invalid Mouse Driver ID"},
      {"USE MTYPE A6", "ERROR at line 1: Invalid Mouse Driver ID"},
      {"RATE 32768", "ERROR at line 1: Number Exceeds 32767"},
      {"BTN S1 RPT (99999) a", "ERROR at line 1: Number Exceeds 32767"},
      // Only the first error is kept.
      {"RATE X\nUSE FOO", "ERROR at line 1: Invalid Rate Parameter"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compile(c.source).error, c.error) << c.source;
}

TEST(StatementLoopTest, StatementsMaySpanAndShareLines) {
  const auto r = Compile("BTN\nS1\na /R\nb BTN S2 c RATE\n35");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(*r.Button(28), Hex("9C 20 B2"));
  EXPECT_EQ(*r.Button(31), Hex("A1"));
  // The rate is byte 3 of the image: (35 - 20) / 5 = 3, read from the line after RATE.
  EXPECT_EQ(r.image[3], 3);
}

TEST(StatementLoopTest, WaitingKeyEndsTheLoopAfterTheStatement) {
  CompileSetup s;
  s.keyWaiting = true;
  const auto r = Compile("BTN S1 a BTN S2 b", s);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(*r.Button(28), Hex("9C"));
  EXPECT_FALSE(r.Button(31).has_value());
}

TEST(StatementLoopTest, ThrottleUseReachesTheRunFlow) {
  auto r = Compile("THR 2 1 1 a b");
  EXPECT_TRUE(r.digital);
  EXPECT_FALSE(r.zrk);
  r = Compile("USE ZRK\nBTN S1 /Q");  // a failed compile keeps ZrkThrottle
  EXPECT_NE(r.error, "");
  EXPECT_TRUE(r.zrk);
}

// Hostile sources end with an image or an error, never a crash or a hang.
TEST(BadInputTest, SelfNamingMacrosStop) {
  // Which limit stops a loop depends on what its text produces. Keys or raw codes fill the
  // button's 127 bytes, while SWAPTG or whole statements add to no single button, so the 100 000
  // expansions for a line run out. LOOP is not expanded again as the first word of its own text.
  struct Case {
    const char* macros;
    const char* source;
    const char* error;
  } cases[] = {
      {"KK=a KK\n", "BTN S1 KK", "ERROR at line 2: Single Button Exceeds 127 Bytes"},
      {"ST=SWAPTG ST\n", "ST", "ERROR at line 2: Macro Expansion Does Not End"},
      {"BT=BTN S1 a BT\n", "BT", "ERROR at line 2: Macro Expansion Does Not End"},
      {"RR=#11 RR\n", "BTN S1 RAW ( RR", "ERROR at line 2: Single Button Exceeds 127 Bytes"},
      {"LOOP=LOOP a\n", "BTN S1 LOOP", "ERROR at line 2: Device ID or Command Function Expected"},
      {"HG=a HG\n", "BTN S1 { HG", "ERROR at line 2: Single Button Exceeds 127 Bytes"},
      {"TT=/T a TT\n", "BTN S1 /T a /T b TT", "ERROR at line 2: Too Many Toggles"},
  };
  for (const auto& c : cases) {
    const auto r = Compile(std::string("MDEF M\n") + c.source, WithFiles({{"M.M7R", c.macros}}));
    EXPECT_EQ(r.error, c.error) << c.macros;
  }
}

TEST(BadInputTest, LongLinesAreCutAt255Characters) {
  // "BTN S1 " and 124 keys fill the first 255 characters; the rest of the line is skipped.
  const auto r = Compile("BTN S1 " + Repeat("a", 50000) + "\nBTN S2 b");
  ASSERT_EQ(r.error, "");
  // 7 characters before the keys and 124 times a key with its blank, 248, make 255.
  EXPECT_EQ(r.Button(28)->size(), 124u);
  EXPECT_EQ(*r.Button(31), Hex("B2"));
  EXPECT_EQ(r.lines, 2);
}

TEST(BadInputTest, NulBytesAreOrdinaryCharacters) {
  // The length is given because a string built from the literal alone would end at the NUL,
  // leaving a valid "BTN S1 a".
  EXPECT_EQ(Compile(std::string("BTN S1 a\0b", 10)).error,
            "ERROR at line 1: Device ID or Command Function Expected");
  EXPECT_EQ(Compile(std::string("\0\0\0", 3)).error,
            "ERROR at line 1: Device ID or Command Function Expected");
}

TEST(BadInputTest, RandomBytes) {
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 gen(7);
  for (int round = 0; round < 20; ++round) {
    std::string junk(64 * 1024, '\0');
    for (char& c : junk) c = static_cast<char>(gen());
    const auto r = Compile(junk);
    if (r.error.empty())
      EXPECT_TRUE(r.layout.valid) << r.layout.problem;
    else
      EXPECT_EQ(r.error.rfind("ERROR", 0), 0u) << r.error;
  }
}

TEST(BadInputTest, TenMegabyteSource) {
  std::string src;
  while (src.size() < 10'000'000) src += "BTN S1 a /R b REM the same button again\r\n";
  // The lines before it have 41 characters, so this one comes after some 244 000 of them. The same
  // button is compiled over and over, and the estimate still has to be 1000 at the end.
  src += "RATE x";
  const auto r = Compile(src);
  EXPECT_EQ(r.error, "ERROR at line " + std::to_string(r.lines) + ": Invalid Rate Parameter");
  EXPECT_GT(r.lines, 200000);
  EXPECT_EQ(r.estimate, 1000);
}

}  // namespace
}  // namespace stick_compiler::testing
