#include "formats/stick_image_reader.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "formats/check_byte.h"

namespace formats {
namespace {

// A stick image of `blocks` (each the length byte and its data, or 0x37 for an empty block;
// the rest of the 88 are empty), header filled in: no MT string, block 1 at index 8.
std::vector<std::uint8_t> StickImage(const std::vector<std::vector<std::uint8_t>>& blocks) {
  std::vector<std::uint8_t> img = {0, 0, 0, 0x01, 0x80, 0x00, 23 + 8, kEmptyStickBlock};
  for (const auto& b : blocks) img.insert(img.end(), b.begin(), b.end());
  for (std::size_t n = blocks.size(); n < 88; ++n) img.push_back(kEmptyStickBlock);
  img.push_back(0x81);
  img.push_back(0x30);
  const std::size_t body = img.size() - 3;
  img[1] = static_cast<std::uint8_t>(body & 0xFF);
  img[2] = static_cast<std::uint8_t>(body / 256 + ((body & 0xFF) != 0 ? 1 : 0));
  img[0] = CheckByte(std::span<const std::uint8_t>(img).subspan(kStickBodyStart));
  return img;
}

// A block of `length` data bytes (1..127), as its length byte 0x80 + length announces.
std::vector<std::uint8_t> Block(std::size_t length) {
  std::vector<std::uint8_t> b(length + 1, 0x1C);
  b[0] = static_cast<std::uint8_t>(0x80 + length);
  return b;
}

TEST(StickImageReader, TheSmallestAndTheLargestImageAreRead) {
  const auto smallest = StickImage({});
  ASSERT_EQ(smallest.size(), kStickImageSmallest);
  EXPECT_TRUE(ReadStickImage(smallest).layout) << ReadStickImage(smallest).error;

  // Seven blocks of 127 bytes and one of 13 fill the image to exactly 1000 bytes.
  std::vector<std::vector<std::uint8_t>> blocks(7, Block(127));
  blocks.push_back(Block(13));
  const auto largest = StickImage(blocks);
  ASSERT_EQ(largest.size(), kStickImageLargest);
  const auto read = ReadStickImage(largest);
  ASSERT_TRUE(read.layout) << read.error;
  EXPECT_TRUE(read.layout->checkByteMatches);
  EXPECT_EQ(read.layout->button[1]->size(), 127u);
  EXPECT_EQ(read.layout->button[8]->size(), 13u);
  EXPECT_FALSE(read.layout->button[9]);

  blocks.back() = Block(14);
  EXPECT_EQ(ReadStickImage(StickImage(blocks)).error.rfind("wrong length: 1001 bytes", 0), 0u);
  EXPECT_FALSE(
      ReadStickImage(std::vector<std::uint8_t>(smallest.begin(), smallest.end() - 1)).layout);
}

// 0x80 would be a block of no bytes, which no compile writes and the stick does not take; the
// shortest block is 0x81 and one byte.
TEST(StickImageReader, ABlockLengthMustAnnounceAtLeastOneByte) {
  EXPECT_TRUE(ReadStickImage(StickImage({Block(1)})).layout);
  auto empty = StickImage({{0x80}});
  const auto read = ReadStickImage(empty);
  EXPECT_FALSE(read.layout);
  EXPECT_EQ(read.error, "block 1 at index 8 is neither empty (0x37) nor a block that fits");
}

}  // namespace
}  // namespace formats
