/*
 * Compiles short sources, some with a configuration text, and checks the resulting bytes, size,
 * estimate or decoded layout. Many expectations build on the empty program of 98 bytes: seven
 * header bytes, 89 filler bytes for MT and the 88 buttons, and two closing bytes. The estimate
 * starts at 122 and is counted apart from the image, so some tests show where the two part ways.
 */
#include <gtest/gtest.h>

#include "stick_compiler/compile_fixture.h"

namespace stick_compiler::testing {
namespace {

TEST(StickImageTest, EmptyProgram) {
  for (const char* source : {"EOF", "", "REM nothing\n\n"}) {
    const auto r = Compile(source);
    ASSERT_EQ(r.error, "") << source;
    // 5F hex is 95, the 98 bytes less the first three; 70 is the low byte of the sum of those 95.
    EXPECT_EQ(r.image, Hex("70 5F 01 01 80 00 1F 37*89 81 30")) << source;
    EXPECT_EQ(r.estimate, 122) << source;
  }
}

TEST(StickImageTest, WordsAfterEofAreNeverRead) {
  const auto r = Compile("EOF BTN S1 a\nthis is not compiled");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.image.size(), 98u);
  EXPECT_EQ(r.lines, 1);
}

TEST(StickImageTest, HbxAddsTheMouseBlock) {
  // Four bytes longer than the empty program: 83 is a length of 3 with the top bit set, and 28 0F
  // 40 is the block. The length byte in the header therefore goes from 5F to 63.
  const Bytes hbx = Hex("6C 63 01 01 82 00 1F 37*89 83 28 0F 40 81 30");
  const auto byUse = Compile("USE HBX");
  ASSERT_EQ(byUse.error, "");
  EXPECT_EQ(byUse.image, hbx);
  EXPECT_TRUE(byUse.hbx);
  EXPECT_EQ(byUse.estimate, 126);
  const auto byConfig = Compile("", WithConfig("K7RTHROTTLETYPE=HBX\r\n"));
  ASSERT_EQ(byConfig.error, "");
  EXPECT_EQ(byConfig.image, hbx);
}

TEST(StickImageTest, OneButton) {
  // Block 28 in place of the 28th 0x37 after the MT byte.
  const auto r = Compile("BTN S1 a");
  ASSERT_EQ(r.error, "");
  // 81 9C puts two bytes in place of one filler byte, so the image grows by one, just as the
  // estimate does.
  EXPECT_EQ(r.image, Hex("56 60 01 01 80 00 1F 37 37*27 81 9C 37*60 81 30"));
  EXPECT_EQ(r.estimate, 123);
}

TEST(StickImageTest, PageCountAt259And260Bytes) {
  // 98 + 127 (S1) + 34 or 35 (S2) bytes.
  const std::string s1 = "BTN S1 " + Repeat("a", 100) + "\n" + Repeat("a", 27) + "\n";
  // S1 takes 127 bytes, the most a length byte can hold beside its top bit, so the rest goes to
  // S2. An image of 259 bytes has 256 after the first three: low byte 0, one page. One byte more
  // makes 257: low byte 1 and two pages, since a started page counts.
  auto r = Compile(s1 + "BTN S2 " + Repeat("a", 34));
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.image.size(), 259u);
  EXPECT_EQ(r.image[1], 0x00);
  EXPECT_EQ(r.image[2], 0x01);
  EXPECT_TRUE(r.layout.valid) << r.layout.problem;
  r = Compile(s1 + "BTN S2 " + Repeat("a", 35));
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.image.size(), 260u);
  EXPECT_EQ(r.image[1], 0x01);
  EXPECT_EQ(r.image[2], 0x02);
  EXPECT_TRUE(r.layout.valid) << r.layout.problem;
}

// Eight buttons of 100 bytes leave the estimate at 922; the ninth passes 999 on line 57.
std::string NineButtonsPastLine56(int more) {
  // Ten names, so `more` can be at most 1.
  const char* names[] = {"S1", "S2", "S3", "S4", "S5", "S6", "TG1", "TG2", "H1U", "H1D"};
  std::string s;
  for (int i = 0; i < 8; ++i) s += std::string("BTN ") + names[i] + " " + Repeat("a", 100) + "\n";
  for (int line = 9; line <= 56; ++line) s += "REM padding\n";
  for (int i = 8; i < 9 + more; ++i)
    s += std::string("BTN ") + names[i] + " " + Repeat("a", 100) + "\n";
  return s;
}

TEST(StickImageTest, OutOfMemoryNamesTheLineWhereTheEstimatePassed999) {
  const auto r = Compile(NineButtonsPastLine56(1));  // 98 + 1000 bytes
  EXPECT_EQ(r.error, "ERROR: Out of Memory at Line 57");
  EXPECT_EQ(r.estimate, 1000);
}

TEST(StickImageTest, EstimateFreezesAt1000WhileTheImageFits) {
  // The same button ten times: counted ten times, placed once.
  std::string s;
  for (int i = 0; i < 10; ++i) s += "BTN S1 " + Repeat("a", 100) + "\n";
  const auto r = Compile(s);
  ASSERT_EQ(r.error, "");
  // The full count would be 1122. Reaching 1000 raises no error by itself, because the builder
  // checks the bytes it places.
  EXPECT_EQ(r.estimate, 1000);
  EXPECT_EQ(r.image.size(), 98u + 100u);
}

TEST(StickImageTest, HeaderOptions) {
  // The rates from 25 up fit (n - 20) / 5 rounded down and capped at 254: 29 gives 1, 30 gives 2,
  // 1289 gives 253. RATE 0 ends as 1. The flags start from 80 hex; USE NOXIO cancels a configured
  // XIO but not an earlier USE XIO.
  struct Case {
    const char* source;
    const char* config;
    int rate, imageFlags;
  } cases[] = {
      {"RATE 25", "", 1, 0x80},
      {"RATE 29", "", 1, 0x80},
      {"RATE 30", "", 2, 0x80},
      {"RATE 35", "", 3, 0x80},
      {"RATE 1289", "", 253, 0x80},
      {"RATE 1290", "", 254, 0x80},
      {"RATE 5000", "", 254, 0x80},
      {"RATE 0", "", 1, 0x80},
      {"USE FCLK", "", 1, 0xA0},
      {"SWAPTG SWAPTG", "", 1, 0xC0},
      {"USE XIO", "", 1, 0x84},
      {"USE ZRK", "", 1, 0x88},
      {"", "K7RAUXIO=TRUE", 1, 0x84},
      {"USE NOXIO", "K7RAUXIO=TRUE", 1, 0x80},
      {"USE XIO USE NOXIO", "", 1, 0x84},
      {"", "K7RTHROTTLETYPE=ZRK", 1, 0x88},
      {"USE NOTHR", "K7RTHROTTLETYPE=ZRK", 1, 0x80},
  };
  for (const auto& c : cases) {
    const auto r = Compile(c.source, WithConfig(c.config));
    ASSERT_EQ(r.error, "") << c.source;
    EXPECT_EQ(r.image[3], c.rate) << c.source;
    EXPECT_EQ(r.image[4], c.imageFlags) << c.source << " / " << c.config;
    EXPECT_TRUE(r.layout.valid) << r.layout.problem;
  }
}

TEST(StickImageTest, ThrottleFlagsSurviveNothr) {
  // USE NOTHR does not take back a throttle that an earlier USE has set.
  auto r = Compile("USE HBX USE NOTHR");
  EXPECT_EQ(r.image[4], 0x82);
  EXPECT_TRUE(r.hbx);
  r = Compile("USE ZRK USE NOTHR");
  EXPECT_EQ(r.image[4], 0x88);
  EXPECT_TRUE(r.zrk);
  // The configured HBX throttle is dropped from the header but still gets its mouse block.
  r = Compile("USE NOTHR", WithConfig("K7RTHROTTLETYPE=HBX"));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.image[4], 0x80);
  EXPECT_TRUE(r.hbx);
  ASSERT_EQ(r.layout.after.size(), 1u);
  // The builder goes by the throttle flag, not the header bit, when it places the mouse block. The
  // layout lists the block without its length byte.
  EXPECT_EQ(r.layout.after[0], Hex("28 0F 40"));
}

TEST(StickImageTest, MouseDriver) {
  // The last block byte fits 40 hex plus a number: A5 adds 5, B2 adds 7, C6 adds 16. A later USE
  // wins over an earlier one and over the configuration, and a mouse type without the HBX throttle
  // places no block.
  struct Case {
    const char* source;
    const char* config;
    const char* block;  // "" : no mouse block
  } cases[] = {
      {"USE HBX", "K7RMOUSETYPE=B2", "28 0F 47"},
      {"USE HBX USE NOMOUSE", "K7RMOUSETYPE=B2", "28 0F 40"},
      {"USE HBX", "K7RMOUSETYPE=B3", "28 0F 48"},
      {"", "K7RMOUSETYPE=B3", ""},
      {"USE HBX USE MTYPE B1", "", "28 0F 46"},
      {"USE HBX USE MTYPE B10", "", "28 0F 4F"},
      {"USE HBX USE MTYPE C1", "", "28 0F 41"},
      {"USE HBX USE MTYPE A1", "", "28 0F 41"},
      {"USE HBX USE MTYPE A5", "", "28 0F 45"},
      {"USE HBX USE MTYPE C6", "", "28 0F 50"},
      {"USE HBX USE MTYPE C10", "", "28 0F 54"},
      {"USE HBX USE MTYPE 7", "", "28 0F 47"},
      {"USE HBX USE MTYPE 70", "", "28 0F 46"},
      {"USE MTYPE 3 USE HBX USE MTYPE NOMOUSE", "K7RMOUSETYPE=B5", "28 0F 40"},
      {"USE MTYPE 3", "K7RTHROTTLETYPE=HBX", "28 0F 43"},
  };
  for (const auto& c : cases) {
    const auto r = Compile(c.source, WithConfig(c.config));
    ASSERT_EQ(r.error, "") << c.source;
    ASSERT_TRUE(r.layout.valid) << r.layout.problem;
    if (*c.block == 0) {
      EXPECT_TRUE(r.layout.after.empty()) << c.source;
      continue;
    }
    ASSERT_EQ(r.layout.after.size(), 1u) << c.source;
    EXPECT_EQ(r.layout.after[0], Hex(c.block)) << c.source << " / " << c.config;
  }
}

// A build counts the three block bytes and their length byte. Neither source has an HBX throttle,
// so the estimate grows while no mouse block reaches the image. The configured type is counted by
// ApplyConfiguration, after the statements have been read.
TEST(StickImageTest, MouseBlockCountsEachTimeItIsBuilt) {
  // +4 per build, placed or not.
  EXPECT_EQ(Compile("USE MTYPE 3 USE MTYPE 4").estimate, 122 + 8);
  EXPECT_EQ(Compile("", WithConfig("K7RMOUSETYPE=A5")).estimate, 122 + 4);
}

}  // namespace
}  // namespace stick_compiler::testing
