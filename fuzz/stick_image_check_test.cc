/*
 * Builds a fresh empty program for each case, changes it, and expects a fault exactly where the
 * table says so. Changes to the blocks are reframed, so a stale length or check byte cannot be
 * what gets reported. Damage to the frame itself is not, as reframing would repair it.
 */
#include "fuzz/stick_image_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace fuzz {
namespace {

// The empty program: n = 98, bytes 0..7 70 5F 01 01 80 00 1F 37, 88 empty blocks, 81 30.
std::vector<std::uint8_t> EmptyProgram() {
  // The last of these eight bytes is block 0, so there are 89 blocks and block n starts at 7 + n.
  std::vector<std::uint8_t> image = {0x70, 0x5F, 0x01, 0x01, 0x80, 0x00, 0x1F, 0x37};
  image.insert(image.end(), 88, 0x37);
  image.push_back(0x81);
  image.push_back(0x30);
  return image;
}

void Reframe(std::vector<std::uint8_t>& image) {
  const std::size_t body = image.size() - 3;
  image[1] = static_cast<std::uint8_t>(body & 0xFF);
  // The high byte is rounded up: a body of 95 gives 5F 01, 256 gives 00 01 and 257 gives 01 02.
  image[2] = static_cast<std::uint8_t>(body / 256 + ((body & 0xFF) ? 1 : 0));
  // Bytes 0 to 2 stay out of the sum; the empty program adds up to 5232, whose low byte is 0x70.
  unsigned sum = 0;
  for (std::size_t i = 3; i < image.size(); ++i) sum += image[i];
  image[0] = static_cast<std::uint8_t>(sum);
}

TEST(StickImageCheck, AcceptsWellFormedImagesAndFindsEachKindOfDamage) {
  struct Case {
    const char* what;
    void (*change)(std::vector<std::uint8_t>&);
    bool reframe;
    bool fault;
  } cases[] = {
      {"the empty program", [](std::vector<std::uint8_t>&) {}, false, false},
      {"HBX mouse block before the end",
       [](std::vector<std::uint8_t>& im) {
         im[4] = 0x82;
         im.insert(im.end() - 2, {0x83, 0x28, 0x0F, 0x40});
       },
       true, false},
      {"BTN S1 a in block 28",
       [](std::vector<std::uint8_t>& im) {
         im[7 + 28] = 0x81;
         im.insert(im.begin() + 7 + 28 + 1, 0x9C);
       },
       true, false},
      {"check byte", [](std::vector<std::uint8_t>& im) { im[0] ^= 1; }, false, true},
      {"length byte", [](std::vector<std::uint8_t>& im) { im[1] = 0x60; }, false, true},
      {"block whose length runs past the end",
       [](std::vector<std::uint8_t>& im) { im[7 + 80] = 0x90; }, true, true},
      {"a block byte that is neither 0x37 nor a length",
       [](std::vector<std::uint8_t>& im) { im[7 + 40] = 0x12; }, true, true},
      {"end bytes", [](std::vector<std::uint8_t>& im) { im.back() = 0x31; }, true, true},
      {"one block short", [](std::vector<std::uint8_t>& im) { im.erase(im.begin() + 20); }, true,
       true},
  };
  for (const auto& c : cases) {
    auto image = EmptyProgram();
    c.change(image);
    if (c.reframe) Reframe(image);
    EXPECT_EQ(!StickImageFault(image).empty(), c.fault) << c.what << ": " << StickImageFault(image);
  }
}

}  // namespace
}  // namespace fuzz
