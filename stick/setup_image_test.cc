#include "stick/setup_image.h"

#include <gtest/gtest.h>

#include <numeric>

namespace stick {
namespace {

TEST(SetupImage, CheckByteIsTheSumOfTheRestForBothMemorySizes) {
  ThrottleImageBuffer image{};
  image[0] = 0x33;  // the table's byte 0 is computed, not copied over whatever was there
  BuildSetupImage(image);
  EXPECT_EQ(image[0], 0xF5);
  EXPECT_EQ(image[1], 0x04);     // mode byte
  EXPECT_EQ(image[124], 0x19);   // last byte of the table
  for (std::size_t i = 125; i < image.size(); ++i) EXPECT_EQ(image[i], 0) << i;
  const unsigned sum128 = std::accumulate(image.begin() + 1, image.begin() + 125, 0u);
  const unsigned sum256 = std::accumulate(image.begin() + 1, image.end(), 0u);
  EXPECT_EQ(sum128 % 256, image[0]);
  EXPECT_EQ(sum256 % 256, image[0]);
}

}  // namespace
}  // namespace stick
