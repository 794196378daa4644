/*
 * Tests the settings parser at three levels. Single lines go through Parse, which feeds the same
 * text to both parsers so their differences show side by side. ParmID is checked on its own
 * against the name table. The ConfigFile tests write a real CV.CFG into a temporary directory and
 * cover finding the file, reading it and failing on things that are not regular files.
 */
#include "config/tool_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/run_error.h"

namespace config {
namespace {

struct Both {
  ToolConfig plain, stick;
};

// Starts from the struct's defaults and computes the derived fields after the last line, as the
// file readers do, but without touching a file.
Both Parse(std::initializer_list<const char*> lines) {
  Both b;
  for (const char* l : lines) {
    ParseConfigLine(b.plain, l);
    ParseStickConfigLine(b.stick, l);
  }
  b.plain.ComputeDerived();
  b.stick.ComputeDerived();
  return b;
}

// A name's number is its slot of seven characters: the slash before TRUE is at index 13, and (13 +
// 1) / 7 = 2. "A" gives 0 although A1 is there, because a slash must follow the name directly.
TEST(ParmID, NumbersFollowTheirPositionInTheTable) {
  struct {
    const char* name;
    int id;
  } cases[] = {{"NONE", 1}, {"TRUE", 2}, {"A1", 3},   {"A5", 7},     {"B1", 8},
               {"B10", 17}, {"HBX", 18}, {"ZRK", 19}, {"FALSE", 21}, {"C1", 22},
               {"C10", 31}, {"", 20},    {"B11", 0},  {"OFF", 0},    {"A", 0}};
  for (auto c : cases) EXPECT_EQ(ParmID(c.name), c.id) << c.name;
}

// Beep starts at 1 and no line here sets it to 1, so an expected 1 means the line was ignored.
// "DLBEEP=OFF" separates the parsers: the plain one finds no digits, the extended one takes a name
// as 0.
TEST(ConfigLine, BothParsersOnTheSameLines) {
  struct Case {
    const char* line;
    int plainBeep, stickBeep;
  } cases[] = {
      {"dlbeep=0", 0, 0},   {"  \tDLBEEP=0", 0, 0}, {"DLBEEP =0", 1, 1},
      {"DLBEEP=", 1, 1},    {"DLBEEP=0 rem", 0, 0}, {"DLBEEP=OFF", 1, 0},
      {"XDLBEEP=0", 1, 1},  {"=0", 1, 1},           {"DLBEEP", 1, 1},
      {"DLBEEP=0\t", 0, 0}, {"DLBEEP=256", 1, 1},   {"DLBEEP=99999999999", 1, 1},
  };
  for (const auto& c : cases) {
    auto b = Parse({c.line});
    EXPECT_EQ(b.plain.Beep, c.plainBeep) << c.line;
    EXPECT_EQ(b.stick.Beep, c.stickBeep) << c.line;
  }
}

TEST(ConfigLine, ValuesThatHoldLettersDifferBetweenParsers) {
  // The plain parser stops at the first letter and keeps 12 and 5; the extended one treats both
  // values as names and stores 0.
  auto b = Parse({"DLTITLEINK=12AB", "DLDELAY=5X9"});
  EXPECT_EQ(b.plain.TitleInk, 12);
  EXPECT_EQ(b.stick.TitleInk, 0);
  EXPECT_EQ(b.plain.LedDelay, 5);
  EXPECT_EQ(b.stick.LedDelay, 0);
  EXPECT_EQ(Parse({"DLDELAY=15"}).plain.LedDelay, 15);
  EXPECT_EQ(Parse({"DLDELAY=32767"}).stick.LedDelay, 32767);
  // One above the 16-bit maximum: the line is ignored and the delay stays 0 instead of turning
  // negative.
  EXPECT_EQ(Parse({"DLDELAY=32768"}).stick.LedDelay, 0);
}

// The eight-bit keys take every value of their byte: 255 is a value, 256 a line ignored.
TEST(ConfigLine, EightBitKeysTakeTheirWholeByte) {
  // An ignored line must leave the default in place, so the comparison is with a parse of no lines
  // at all.
  const Both defaults = Parse({});
  const auto top = Parse({"DLTITLEINK=255"});
  EXPECT_EQ(top.plain.TitleInk, 255);
  EXPECT_EQ(top.stick.TitleInk, 255);
  const auto over = Parse({"DLTITLEINK=256"});
  EXPECT_EQ(over.plain.TitleInk, defaults.plain.TitleInk);
  EXPECT_EQ(over.stick.TitleInk, defaults.stick.TitleInk);
}

// Where a case has two lines, the second must not undo the first: a bare number, NONE and FALSE
// all leave the earlier value standing. The plain parser sees the same lines and must not react to
// K7R keys.
TEST(ConfigLine, StickKeys) {
  struct Case {
    std::initializer_list<const char*> lines;
    int mouse, throttle;
    bool aux;
  } cases[] = {
      {{"K7RMOUSETYPE=B3"}, 8, 0, false},
      {{"K7RMOUSETYPE=C2"}, 2, 0, false},
      {{"K7RMOUSETYPE=A2"}, 2, 0, false},
      {{"K7RMOUSETYPE=C7"}, 17, 0, false},
      {{"K7RMOUSETYPE=C10"}, 20, 0, false},
      {{"K7RMOUSETYPE=A1", "K7RMOUSETYPE=3"}, 1, 0, false},
      {{"K7RMOUSETYPE=A1", "K7RMOUSETYPE=NONE"}, 1, 0, false},
      {{"k7rthrottletype=hbx"}, 0, 1, false},
      {{"K7RTHROTTLETYPE=ZRK"}, 0, 2, false},
      {{"K7RTHROTTLETYPE=ZRK", "K7RTHROTTLETYPE=1"}, 0, 2, false},
      {{"K7RAUXIO=TRUE", "K7RAUXIO=FALSE"}, 0, 0, true},
      {{"K7RAUXIO=1"}, 0, 0, false},
  };
  for (const auto& c : cases) {
    ToolConfig stick, plain;
    for (const char* l : c.lines) {
      ParseStickConfigLine(stick, l);
      ParseConfigLine(plain, l);
    }
    EXPECT_EQ(stick.MouseType, c.mouse) << *c.lines.begin();
    EXPECT_EQ(stick.ThrottleType, c.throttle) << *c.lines.begin();
    EXPECT_EQ(stick.AuxIO, c.aux) << *c.lines.begin();
    EXPECT_EQ(plain.MouseType, 0);
    EXPECT_EQ(plain.ThrottleType, 0);
  }
}

TEST(ConfigLine, LineOf255CharactersEndingInDigits) {
  // The key with its "=" takes 8 characters and the "12" takes 2, which leaves 245 zeros in
  // between. They keep the running value at 0, so the range check is not tripped before the last
  // digits.
  std::string line = "DLDELAY=" + std::string(255 - 8 - 2, '0') + "12";
  ASSERT_EQ(line.size(), 255u);
  auto b = Parse({line.c_str()});
  EXPECT_EQ(b.plain.LedDelay, 12);
  EXPECT_EQ(b.stick.LedDelay, 12);
}

TEST(Derived, DimInkAndFrameInks) {
  // The inks lie around the threshold of 8: 9 gives 1, while 8 and 7 both give 0, so the
  // subtraction must not wrap to 255.
  struct {
    const char* dim;
    const char* ink;
    int dimInk;
  } cases[] = {{"DLDIM=1", "DLPROMPTINK=15", 7},
               {"DLDIM=1", "DLPROMPTINK=7", 0},
               {"DLDIM=1", "DLPROMPTINK=8", 0},
               {"DLDIM=1", "DLPROMPTINK=9", 1},
               {"DLDIM=0", "DLPROMPTINK=14", 14}};
  for (auto c : cases) EXPECT_EQ(Parse({c.dim, c.ink}).plain.DimInk, c.dimInk) << c.ink;
  // With no lines the frame inks are the default papers plus 8: 7, 1 and 4 give 15, 9 and 12.
  // These equal the initial values in the struct.
  auto d = Parse({});
  EXPECT_EQ(d.plain.TitleFrameInk, 15);
  EXPECT_EQ(d.plain.PromptFrameInk, 9);
  EXPECT_EQ(d.plain.MessageFrameInk, 12);
}

// Gives each test a new, empty directory, so a test finds no CV.CFG but the one it makes.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal. dir_ keeps its own copy.
    char tmpl[] = "/tmp/config_test_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
};

TEST_F(ConfigFile, LowerCaseFileIsReadAndHbxSetAfterAnyLine) {
  // The file name is in lower case, the lines end in CR LF, and a line of 100000 characters and
  // one with control bytes follow. Neither parser may stumble over these; they match no key.
  std::ofstream(dir_ + "/cv.cfg") << "DLBEEP=0\r\nK7RTHROTTLETYPE=HBX\r\nK7RTHROTTLETYPE=ZRK\r\n"
                                  << std::string(100000, 'Z') << "\n\x01\x02binary\n";
  ToolConfig stick, plain;
  bool hbx = false;
  ReadStickConfig(stick, hbx, dir_);
  ReadConfig(plain, dir_);
  EXPECT_EQ(stick.Beep, 0);
  EXPECT_EQ(stick.ThrottleType, 2);
  EXPECT_TRUE(hbx);  // it was 1 after the second line
  EXPECT_EQ(plain.Beep, 0);
}

TEST_F(ConfigFile, MissingFileGivesDefaultsAndKeepsLedDelay) {
  ToolConfig c;
  c.LedDelay = 3;
  // Set away from its default so the test can tell that a missing file still resets the fields,
  // while the delay of 3 survives.
  c.Beep = 0;
  ReadConfig(c, dir_);
  EXPECT_EQ(c.Beep, 1);
  EXPECT_EQ(c.LedDelay, 3);
}

TEST_F(ConfigFile, DirectoryNamedLikeTheFileEndsTheRunWithItsCode) {
  ::mkdir((dir_ + "/CV.CFG").c_str(), 0755);
  ToolConfig c;
  try {
    // The directory is found under the expected name, so this is a failed read and not a missing
    // file, which would quietly give defaults.
    ReadConfig(c, dir_);
    FAIL();
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Code(), 5);
  }
}

TEST_F(ConfigFile, DevicesAndFifosAreRefusedAtOnceByBothReaders) {
  // Each reader in turn meets a CV.CFG that never ends or never starts; a hang ends the test.
  ::alarm(20);
  // The empty entry stands for a FIFO without a writer, where a plain open for reading would
  // block. The two devices would deliver bytes without end.
  for (const char* target : {"/dev/zero", "/dev/urandom", ""}) {
    SCOPED_TRACE(*target ? target : "fifo");
    // The name is used again in each round, so the old entry is unlinked first; symlink and mkfifo
    // both fail on a name that exists.
    const std::string cfg = dir_ + "/CV.CFG";
    ::unlink(cfg.c_str());
    ASSERT_EQ(*target ? ::symlink(target, cfg.c_str()) : ::mkfifo(cfg.c_str(), 0644), 0);
    ToolConfig c;
    bool hbx = false;
    for (int reader = 0; reader < 2; ++reader) {
      try {
        // Both readers are tried on the same entry. Returning normally counts as a failure, since
        // a RunError with code 5 is expected.
        reader == 0 ? ReadConfig(c, dir_) : ReadStickConfig(c, hbx, dir_);
        ADD_FAILURE() << "reader " << reader << " read it";
      } catch (const platform::RunError& e) {
        EXPECT_EQ(e.Code(), 5);
      }
    }
  }
  ::alarm(0);
}

TEST_F(ConfigFile, ACrAloneEndsALine) {
  // Binary mode writes the bytes as they stand. Were a lone CR not a line end, the second setting
  // would be lost as trailing text of the first.
  std::ofstream(dir_ + "/CV.CFG", std::ios::binary) << "DLBEEP=0\rDLDELAY=20\r";
  ToolConfig c;
  ReadConfig(c, dir_);
  EXPECT_EQ(c.Beep, 0);
  EXPECT_EQ(c.LedDelay, 20);
}

}  // namespace
}  // namespace config
