#pragma once
// The stick image as the image builder writes it, the image reader takes it apart and the
// simulated controller receives it: the seven header bytes, the MT string, the 88 button
// blocks (each a length byte with 0x80 set and its bytes, or 0x37 when empty), the defined
// analog blocks and the mouse block, and the closing 0x81 0x30.
#include <cstddef>
#include <cstdint>

namespace formats {

inline constexpr std::size_t kStickImageSmallest = 98;  // header, MT 0x37, 88 x 0x37, 0x81 0x30
inline constexpr std::size_t kStickImageLargest = 1000;

// The header, by index.
inline constexpr std::size_t kStickCheckByteAt = 0;
inline constexpr std::size_t kStickLengthLowAt = 1;  // the body's length (image - 3) mod 256
inline constexpr std::size_t kStickPagesAt = 2;      // its pages of 256, a part page counted
inline constexpr std::size_t kStickRateAt = 3;
inline constexpr std::size_t kStickOptionsAt = 4;  // the image flags, with 0x80 set
inline constexpr std::size_t kStickButtonFlagsAt = 5;
inline constexpr std::size_t kStickBlock1At = 6;  // where block 1 starts, plus the bias below
inline constexpr std::size_t kStickHeaderBytes = 7;
inline constexpr std::uint8_t kStickOptionsMark = 0x80;
// The stick counts the start of block 1 from a point 23 bytes before the image.
inline constexpr std::size_t kStickBlockStartBias = 23;

// A block is its length byte (the length with 0x80 set) and its bytes, or this one byte.
inline constexpr std::uint8_t kEmptyStickBlock = 0x37;
inline constexpr std::uint8_t kStickBlockLengthMark = 0x80;
inline constexpr int kStickButtonBlocks = 88;
// The two bytes every image ends with.
inline constexpr std::uint8_t kStickEnd1 = 0x81, kStickEnd2 = 0x30;

// Bits of header byte 4 (0x80 is always set) and byte 5.
namespace stick_flag {
inline constexpr std::uint8_t kHbx = 0x02, kAuxIO = 0x04, kZrk = 0x08, kFclk = 0x20, kSwapTg = 0x40;
}  // namespace stick_flag

// Header bytes 1 and 2 for a body of `body` bytes (the image without its first three).
struct StickLengthBytes {
  std::uint8_t low = 0;
  std::uint8_t pages = 0;
};
constexpr StickLengthBytes StickLengthFor(std::size_t body) {
  const auto low = static_cast<std::uint8_t>(body % 256);
  return {low, static_cast<std::uint8_t>(body / 256 + (low != 0 ? 1 : 0))};
}
// The whole image's length bytes 1 and 2 tell, or -1 when no body has them.
constexpr int StickImageLengthFrom(std::uint8_t low, std::uint8_t pages) {
  const int whole = pages - (low != 0 ? 1 : 0);
  return whole < 0 ? -1 : whole * 256 + low + 3;
}

}  // namespace formats
