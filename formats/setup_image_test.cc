#include "formats/setup_image.h"

#include <gtest/gtest.h>

#include <numeric>

#include "formats/throttle_image_reader.h"

namespace formats {
namespace {

TEST(SetupImage, CheckByteIsTheSumOfTheRestForBothMemorySizes) {
  ThrottleImageBuffer image{};
  image[0] = 0x33;  // the table's byte 0 is computed, not copied over whatever was there
  BuildSetupImage(image);
  EXPECT_EQ(image[0], 0xF5);
  for (std::size_t i = 125; i < image.size(); ++i) EXPECT_EQ(image[i], 0) << i;
  const unsigned sum128 = std::accumulate(image.begin() + 1, image.begin() + 125, 0u);
  const unsigned sum256 = std::accumulate(image.begin() + 1, image.end(), 0u);
  EXPECT_EQ(sum128 % 256, image[0]);
  EXPECT_EQ(sum256 % 256, image[0]);
}

// The image read back as a throttle program: the controls the stick relies on, key by key.
TEST(SetupImage, ReadsBackAsTheVelkInterfaceProgram) {
  ThrottleImageBuffer image{};
  BuildSetupImage(image);
  for (std::size_t size : {std::size_t{125}, std::size_t{253}}) {
    const auto read = formats::ReadThrottleImage(std::span(image).first(size));
    ASSERT_TRUE(read.layout) << read.error;
    const auto& l = *read.layout;
    EXPECT_TRUE(l.checkByteMatches);
    EXPECT_EQ(l.used, 125);
    EXPECT_EQ(l.mode, 0x04);
    for (int end : l.groupEnds) EXPECT_EQ(end, 0x37);
    std::vector<std::uint8_t> codes;
    for (int c = 0xB0; c <= 0xBF; ++c) codes.push_back(static_cast<std::uint8_t>(c));
    for (int c = 0x84; c <= 0xA2; ++c) codes.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(l.groupCodes[0], codes);
    EXPECT_FALSE(l.hasHm);

    // HU HR HD HL, then UP W4 W6 W5 DN W1 W2 W3 with /N and a press and release code each,
    // then LB MB UB TG.
    struct Row {
      int control;
      int press, release;  // 0: not programmed
    } rows[] = {{2, 0, 0},        {3, 0, 0},        {4, 0, 0},        {5, 0, 0},
                {6, 0xBC, 0xBD},  {7, 0xB6, 0xB7},  {8, 0xBA, 0xBB},  {9, 0xB8, 0xB9},
                {10, 0xBE, 0xBF}, {11, 0xB0, 0xB1}, {12, 0xB2, 0xB3}, {13, 0xB4, 0xB5},
                {14, 0, 0},       {15, 0, 0},       {16, 0, 0},       {17, 0, 0}};
    for (const auto& want : rows) {
      const formats::ImageRow* row = l.Row(want.control);
      ASSERT_NE(row, nullptr) << want.control;
      if (want.press == 0) {
        EXPECT_FALSE(row->Programmed()) << want.control;
        continue;
      }
      ASSERT_EQ(row->bytes.size(), 3u) << want.control;
      EXPECT_EQ(row->bytes[0], 0x47) << want.control;
      EXPECT_EQ(l.CodeAt(row->bytes[1] & 0x3F), want.press) << want.control;
      EXPECT_EQ(l.CodeAt(row->bytes[2] & 0x3F), want.release) << want.control;
    }

    EXPECT_EQ(l.gameType, 2);
    EXPECT_EQ(l.throttleSteps, 25);
    EXPECT_EQ(l.abSteps, 5);
    ASSERT_EQ(l.thrItems.size(), 30u);
    for (std::size_t k = 0; k < 30; ++k) EXPECT_EQ(l.CodeAt(l.thrItems[k]), 0x85 + k) << k;
    ASSERT_EQ(l.mtPress.size(), 2u);
    EXPECT_EQ(l.mtPress[0], 0x47);
    EXPECT_EQ(l.CodeAt(l.mtPress[1] & 0x3F), 0x84);
    ASSERT_EQ(l.mtRelease.size(), 1u);
    EXPECT_EQ(l.CodeAt(l.mtRelease[0] & 0x3F), 0x85);
  }
}

}  // namespace
}  // namespace formats
