#include "fuzz/stick_image_check.h"

namespace fuzz {
namespace {

constexpr std::uint8_t kEmptyBlock = 0x37;
constexpr std::size_t kSmallest = 98;  // header, 0x37 for MT, 88 empty blocks, 0x81 0x30
constexpr std::size_t kLargest = 1000;

std::string At(const std::string& what, std::size_t pos) {
  return what + " at index " + std::to_string(pos);
}

}  // namespace

std::string StickImageFault(std::span<const std::uint8_t> image) {
  const std::size_t n = image.size();
  if (n < kSmallest || n > kLargest) return "length " + std::to_string(n);
  unsigned sum = 0;
  for (std::size_t i = 3; i < n; ++i) sum += image[i];
  if (image[0] != (sum & 0xFF)) return "check byte";
  const std::size_t body = n - 3;
  if (image[1] != (body & 0xFF)) return "length low byte";
  if (image[2] != body / 256 + ((body & 0xFF) != 0 ? 1 : 0)) return "page count";
  if (image[3] == 0 || image[3] == 255) return "rate " + std::to_string(image[3]);
  if ((image[4] & 0x80) == 0 || (image[4] & 0x11) != 0) return "image flags";
  if (image[n - 2] != 0x81 || image[n - 1] != 0x30) return "end bytes";

  // Byte 6 tells where block 1 starts; MT fills the bytes from index 7 up to there.
  if (image[6] < 23 + 8) return "block 1 start";
  std::size_t pos = image[6] - 23u;
  if (pos > n - 2) return "block 1 starts past the end";
  for (int block = 1; block <= 88; ++block) {
    if (pos >= n - 2) return "block " + std::to_string(block) + " missing";
    const std::uint8_t b = image[pos];
    if (b == kEmptyBlock) {
      ++pos;
      continue;
    }
    if (b < 0x81) return At("block " + std::to_string(block) + " length byte", pos);
    pos += 1 + (b - 0x80u);
  }
  // The defined analog blocks and the mouse block, each with its length byte.
  while (pos < n - 2) {
    const std::uint8_t b = image[pos];
    if (b < 0x81) return At("trailing block length byte", pos);
    pos += 1 + (b - 0x80u);
  }
  if (pos != n - 2) return At("blocks run into the end bytes", pos);
  return {};
}

}  // namespace fuzz
