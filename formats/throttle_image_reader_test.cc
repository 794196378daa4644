/*
 * Checks the throttle reader against the built-in setup image. One test compares the parsed parts
 * with known values, one repeats the read in the larger size, and one changes single bytes to find
 * where the reader must refuse and where it must still accept. SetupImageOfSize hands each test
 * its own copy to change.
 */
#include "formats/throttle_image_reader.h"

#include <gtest/gtest.h>

#include "formats/setup_image.h"

#include <numeric>

namespace formats {
namespace {

// The built-in setup image of the stick tool, its check byte computed for `size`.
std::vector<std::uint8_t> SetupImageOfSize(std::size_t size = 125) {
  std::vector<std::uint8_t> image(size, 0);
  std::copy(formats::SetupImage.begin() + 1, formats::SetupImage.end(), image.begin() + 1);
  // The zero padding adds nothing to the sum, so 125 and 253 bytes both get 0xF5.
  image[0] = static_cast<std::uint8_t>(std::accumulate(image.begin() + 1, image.end(), 0) & 0xFF);
  return image;
}

TEST(ThrottleImageReader, TheSetupImageParsesExactly) {
  const auto image = SetupImageOfSize();
  EXPECT_EQ(image[0], 0xF5);
  const auto read = ReadThrottleImage(image);
  ASSERT_TRUE(read.layout) << read.error;
  const ThrottleImageLayout& l = *read.layout;
  EXPECT_TRUE(l.checkByteMatches);
  EXPECT_EQ(l.mode, 0x04);
  // Equal ends put all codes into group 0, which holds 0x37 - 8 = 47 of them, and leave the other
  // seven groups empty.
  for (int end : l.groupEnds) EXPECT_EQ(end, 0x37);
  ASSERT_EQ(l.groupCodes[0].size(), 47u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(l.groupCodes[0][i], 0xB0 + i);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(l.groupCodes[0][16 + i], 0x84 + i);

  EXPECT_FALSE(l.hasHm);
  ASSERT_EQ(l.controlRows.size(), 16u);
  struct Pair {
    int control;
    std::uint8_t press, release;
  };
  // UP, W4, W6, W5, DN, W1, W2, W3: /N, a press key and a release key each.
  const Pair pairs[] = {{6, 0xBC, 0xBD},  {7, 0xB6, 0xB7},  {8, 0xBA, 0xBB},  {9, 0xB8, 0xB9},
                        {10, 0xBE, 0xBF}, {11, 0xB0, 0xB1}, {12, 0xB2, 0xB3}, {13, 0xB4, 0xB5}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.control);
    const ImageRow* row = l.Row(p.control);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->bytes.size(), 3u);
    EXPECT_EQ(row->bytes[0], 0x47);
    EXPECT_EQ(row->bytes[1] & 0xC0, 0xC0);
    EXPECT_EQ(row->bytes[2] & 0xC0, 0x00);
    EXPECT_EQ(l.CodeAt(row->bytes[1] & 0x3F), p.press);
    EXPECT_EQ(l.CodeAt(row->bytes[2] & 0x3F), p.release);
  }
  for (int control : {2, 3, 4, 5, 14, 15, 16, 17}) EXPECT_FALSE(l.Row(control)->Programmed());

  EXPECT_EQ(l.gameType, 2);
  EXPECT_EQ(l.throttleSteps, 25);
  EXPECT_EQ(l.abSteps, 5);
  ASSERT_EQ(l.thrItems.size(), 30u);
  // The step keys run through offsets 0x19 to 0x36, the last one in the table.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(l.CodeAt(l.thrItems[i]), 0x85 + i);

  EXPECT_EQ(l.mtRow.bytes, (std::vector<std::uint8_t>{0x47, 0x98, 0x19}));
  EXPECT_EQ(l.CodeAt(0x18), 0x84);
  EXPECT_EQ(l.mtRelease, (std::vector<std::uint8_t>{0x19}));
  EXPECT_EQ(l.used, 125);
}

TEST(ThrottleImageReader, TheSetupImageInTheLargeThrottleKeepsItsCheckByte) {
  const auto image = SetupImageOfSize(253);
  EXPECT_EQ(image[0], 0xF5);
  const auto read = ReadThrottleImage(image);
  ASSERT_TRUE(read.layout) << read.error;
  EXPECT_TRUE(read.layout->checkByteMatches);
  EXPECT_EQ(read.layout->used, 125);
}

TEST(ThrottleImageReader, BytesThatBreakTheLayoutAreNamed) {
  struct Case {
    const char* what;
    int index;
    std::uint8_t value;
  };
  // The rows start at index 57, and four unprogrammed ones put the release key of control 6 at 63.
  // The THR header is at 89, its 30 steps at 92 to 121 and the MT row at 122 to 124. Index 5 is
  // the end of group 3, where 0x20 falls below the 0x37 before it.
  const Case cases[] = {
      {"key offset past the codes", 63, 0x3F},
      {"key offset one past the codes", 63, 0x37},
      {"THR step key one past the codes", 92, 0x37},
      {"a /N as the last THR step", 121, 0x07},
      {"group ends going down", 5, 0x20},
      {"MT press key gone", 123, 0x00},
      {"THR header", 89, 0x06},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = SetupImageOfSize();
    // The check byte is left as it was: a mismatch does not fail the read, so the refusal must
    // come from the layout.
    image[static_cast<std::size_t>(c.index)] = c.value;
    const auto read = ReadThrottleImage(image);
    EXPECT_FALSE(read.layout);
    EXPECT_FALSE(read.error.empty());
  }
  auto trailing = SetupImageOfSize(253);
  // Index 200 lies in the padding behind the 125 bytes in use.
  trailing[200] = 1;
  EXPECT_FALSE(ReadThrottleImage(trailing).layout);

  // The last code's offset is still a key; so is a /N (7) in front of a THR step key.
  for (const auto& [index, value] :
       {std::pair{63, 0x36}, std::pair{92, 0x36}, std::pair{92, 0x07}}) {
    auto edge = SetupImageOfSize();
    edge[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
    EXPECT_TRUE(ReadThrottleImage(edge).layout) << index << " " << value;
  }
  auto twoN = SetupImageOfSize();
  // The first /N is refused because the 7 after it is no key offset.
  twoN[92] = twoN[93] = 0x07;
  EXPECT_FALSE(ReadThrottleImage(twoN).layout) << "a /N must be followed by a key";

  auto badCheck = SetupImageOfSize();
  badCheck[0] ^= 1;
  const auto read = ReadThrottleImage(badCheck);
  ASSERT_TRUE(read.layout);
  EXPECT_FALSE(read.layout->checkByteMatches);
}

}  // namespace
}  // namespace formats
