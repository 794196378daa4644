// Sources no one should write: each must give an image or an error, never a crash, a hang or
// an image the layout cannot read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "throttle_compiler/compiler_test_support.h"

namespace throttle_compiler {
namespace {

using testing::Compile;
using testing::Compiled;
using testing::CompileOptions;

// Accepts either an error whose text starts with ERROR or an image that reads back. It does not
// tell the caller which one it got, so a test that needs successes must count them itself.
void ExpectResultOrError(const Compiled& r) {
  if (r.error) {
    EXPECT_EQ(r.text.rfind("ERROR", 0), 0u) << r.text;
    return;
  }
  // Fatal, since the lines below reach into the layout. It leaves only this helper, so a caller's
  // loop goes on to its next source.
  ASSERT_TRUE(r.read.layout) << r.read.error;
  EXPECT_TRUE(r.layout().checkByteMatches);
  EXPECT_EQ(r.layout().used, r.fillIndex);
}

// The seed is fixed, so the index in the trace names the same bytes on each run. Lengths run from
// 0 to 599, the empty source included.
TEST(ThrottleHostileInput, RandomBytes) {
  std::mt19937 rng(1234);
  for (int i = 0; i < 150; ++i) {
    std::string s(rng() % 600, '\0');
    for (char& c : s) c = static_cast<char>(rng() % 256);
    SCOPED_TRACE(i);
    ExpectResultOrError(Compile(s));
  }
}

TEST(ThrottleHostileInput, RandomSentencesOfTheLanguage) {
  const std::vector<std::string> noise = {"GAME", "0",  "3",   "300", "BTN",   "THR", "MDEF", "EOF",
                                          "/A",   "/U", "/M",  "/D",  "/T",    "/P",  "/R",   "/N",
                                          "SHF",  "\n", "REM", "#1C", "99999", "M1",  "M2",   "M3"};
  const std::vector<std::string> controls = {"HM", "HU", "HR", "UP", "DN", "W1", "4",  "5",  "6",
                                             "LB", "MB", "UB", "TG", "MT", "SD", "SU", "REV"};
  const std::vector<std::string> keys = {"a",     "b",           "A",    "!",  "F7",  "ESC",
                                         "SHF x", "CTL ALT DEL", "/N c", "M1", "kp/", "1"};
  CompileOptions o;
  // M1 carries its own /R, so used as a key it can bring a second release part into a string. M3
  // names itself, so expanding it has no natural end.
  o.files = {{"m.mdf", "M1=a b /R c\nM2=BTN W2 M1\nM3=GAME 1 40 M3"}};
  std::mt19937 rng(99);
  auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
  auto string = [&] {
    std::string s = rng() % 4 == 0 ? "/P " : "";
    for (unsigned n = 1 + rng() % 4; n > 0; --n) s += pick(keys) + " ";
    if (rng() % 3 == 0) {
      s += "/R ";
      for (unsigned n = 1 + rng() % 3; n > 0; --n) s += pick(keys) + " ";
    }
    return s;
  };
  auto part = [&] { return rng() % 4 == 0 ? "/T " + string() + "/T " + string() : string(); };
  int images = 0;
  for (int i = 0; i < 400; ++i) {
    std::string s = rng() % 2 ? "MDEF M\n" : "";
    const unsigned game = rng() % 3;
    s += "GAME " + std::to_string(game) + " " + std::to_string(rng() % 300) + "\n";
    if (game == 1) s += "THR 2 3 a b SHF c d /R e f\n";
    if (game == 2) s += "THR 2 3 F1 F2 /N F3 F4\n";
    // Controls come from a shuffled copy, so this loop picks none twice: with n starting at 5 it
    // takes places 5 down to 1.
    auto unused = controls;
    std::shuffle(unused.begin(), unused.end(), rng);
    for (unsigned n = rng() % 6; n > 0; --n) {
      const std::string control = unused[n];
      if (rng() % 6 == 0) {
        s += "BTN " + control + " /U " + part() + "/M " + part() + "/D " + part();
      } else {
        s += (rng() % 2 ? "BTN " : "RKR ") + control + (rng() % 5 ? " " : " /A ") + part();
      }
      // Noise lands after a finished statement on the same line, except when the word drawn is the
      // line break.
      if (rng() % 8 == 0) s += pick(noise) + " ";
      s += "\n";
    }
    SCOPED_TRACE(s);
    const auto r = Compile(s, o);
    ExpectResultOrError(r);
    images += r.error ? 0 : 1;
  }
  EXPECT_GT(images, 100) << "too few sentences compile for the read-back to mean much";
}

TEST(ThrottleHostileInput, NulBytesHugeLinesAndHugeFiles) {
  // The explicit lengths, 25 here and 7 below, keep the NULs: built from the bare literal, the
  // string would stop at the first one.
  ExpectResultOrError(Compile(std::string("BTN W1 a\0b c\0\0\nGAME\0 0 20", 25)));
  ExpectResultOrError(Compile(std::string("MDEF \0\0", 7)));
  // Lines are cut at 255 characters: the rest of this one is never read.
  const auto longLine = Compile("BTN W1 a" + std::string(100000, ' ') + "GAME x\nEOF");
  EXPECT_FALSE(longLine.error) << longLine.text;
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "GAME 1 " + std::to_string(20 + i % 200) + " REM again\n";
  const auto huge = Compile(big + "THR 2 3 a b c d e f\nBTN W1 ESC");
  ASSERT_FALSE(huge.error) << huge.text;
  EXPECT_EQ(huge.gameType, 1);
  const auto late = Compile(big + "BTN W1 NOKEY");
  EXPECT_EQ(late.text, "ERROR at line 20001: Invalid Press Code");
}

}  // namespace
}  // namespace throttle_compiler
