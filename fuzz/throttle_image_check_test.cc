#include "fuzz/throttle_image_check.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace fuzz {
namespace {

// GAME 1 20 / BTN W1 a / THR 2 3 b c d e f g: the throttle's own example of a 44-byte image.
std::array<std::uint8_t, 253> Example() {
  const std::vector<std::uint8_t> bytes = {
      0x86, 0x04, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x1C, 0x32, 0x21, 0x23, 0x24,
      0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x08, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x04, 0x02, 0x03, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xC8, 0xC8};
  std::array<std::uint8_t, 253> image{};
  std::copy(bytes.begin(), bytes.end(), image.begin());
  return image;
}

void Resum(std::array<std::uint8_t, 253>& image, int last) {
  int sum = 0;
  for (int i = 1; i <= last; ++i) sum += image[static_cast<std::size_t>(i)];
  image[0] = static_cast<std::uint8_t>(sum);
}

TEST(ThrottleImageCheck, AcceptsTheExampleAndFindsEachKindOfDamage) {
  struct Case {
    const char* what;
    int index;  // -1: leave the bytes alone
    std::uint8_t value;
    int fill;
    bool resum;
    bool fault;
  } cases[] = {
      {"the example", -1, 0, 44, false, false},
      {"check byte", 0, 0x87, 44, false, true},
      {"key offset past the codes", 26, 0x10, 44, true, true},
      {"THR step past the codes", 41, 0x0F, 44, true, true},
      {"a /N in front of a THR step key", 36, 0x07, 44, true, false},
      {"a /N as the last THR step", 41, 0x07, 44, true, true},
      {"group offsets going down", 5, 0x0E, 44, true, true},
      {"a byte past the fill index", 60, 0x01, 44, true, true},
      {"an image cut short", -1, 0, 43, false, true},
  };
  for (const auto& c : cases) {
    auto image = Example();
    if (c.index >= 0) image[static_cast<std::size_t>(c.index)] = c.value;
    if (c.resum) Resum(image, 124);
    EXPECT_EQ(!ThrottleImageFault(image, c.fill, 124, 1).empty(), c.fault) << c.what;
  }
}

TEST(ThrottleImageCheck, TheThrRowKeepsTheGameTypeItWasReadUnder) {
  // GAME 1 ... THR ... then GAME 2: the row still has the type-1 header and its six keys.
  auto image = Example();
  EXPECT_EQ(ThrottleImageFault(image, 44, 124, 2), "");
  image[33] = 0x06;  // no game type has this header
  Resum(image, 124);
  EXPECT_NE(ThrottleImageFault(image, 44, 124, 2), "");
}

TEST(ThrottleImageCheck, GameTypeZeroEndsInOneZero) {
  // GAME 0 20 alone: mode 4, eight offsets of 8, sixteen empty rows, one 0x00.
  std::array<std::uint8_t, 253> image{};
  image[1] = 0x04;
  for (int i = 2; i < 10; ++i) image[static_cast<std::size_t>(i)] = 8;
  for (int i = 10; i < 26; ++i) image[static_cast<std::size_t>(i)] = 0x01;
  Resum(image, 124);
  EXPECT_EQ(image[0], 0x54);
  EXPECT_EQ(ThrottleImageFault(image, 27, 124, 0), "");
  EXPECT_NE(ThrottleImageFault(image, 27, 124, 1), "");
}

}  // namespace
}  // namespace fuzz
