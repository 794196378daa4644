/*
 * Walks an image once from front to back and splits it by index. ReadStickImage and
 * ReadStickImageLenient share Read and differ just in whether a list for header faults is handed
 * in. With the list, length, page and options faults are noted and passed over; a bad block start,
 * a block that does not fit or wrong end bytes fail both kinds of read. Byte 6 gives the start of
 * block 1, and one index then moves block by block up to the end bytes.
 */
#include "formats/stick_image_reader.h"

#include "formats/check_byte.h"

namespace formats {
namespace {

StickImageReadResult Fail(const std::string& what) { return {std::nullopt, what}; }

std::string Hex(unsigned v) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[(v >> 4) & 0xF] + digits[v & 0xF];
}

StickImageReadResult Read(std::span<const std::uint8_t> img,
                          std::vector<StickHeaderFault>* faults) {
  const std::size_t n = img.size();
  // A strict read stops at the first header fault; a lenient one notes it and reads on.
  auto header = [&](std::size_t index, const std::string& what) {
    if (!faults) return false;
    faults->push_back({index, what});
    return true;
  };
  // Nine bytes or fewer fail in both modes and leave the list as it was. From 10 bytes on, the
  // fixed header indexes and n - 2 stay in range below.
  if (n < kStickImageSmallest || n > kStickImageLargest) {
    const std::string what = "wrong length: " + std::to_string(n) + " bytes, a stick image has " +
                             std::to_string(kStickImageSmallest) + " to " +
                             std::to_string(kStickImageLargest);
    // Below the header, one MT byte and the two end bytes there is nothing to read on.
    if (n < kStickHeaderBytes + 3 || !header(0, what)) return Fail(what);
  }
  // 98 bytes have a body of 95, so low is 0x5F and pages 1; 1000 bytes have 997, so 0xE5 and 4.
  const auto length = StickLengthFor(n - kStickBodyStart);
  if (img[kStickLengthLowAt] != length.low) {
    const std::string what = "wrong length byte: byte 1 is " + Hex(img[kStickLengthLowAt]) +
                             ", the " + std::to_string(n) + "-byte image needs " + Hex(length.low);
    if (!header(kStickLengthLowAt, what)) return Fail(what);
  }
  if (img[kStickPagesAt] != length.pages) {
    const std::string what = "wrong page byte: byte 2 is " + Hex(img[kStickPagesAt]) + ", the " +
                             std::to_string(n) + "-byte image needs " + Hex(length.pages);
    if (!header(kStickPagesAt, what)) return Fail(what);
  }
  if ((img[kStickOptionsAt] & kStickOptionsMark) == 0 &&
      !header(kStickOptionsAt, "byte 4 (the options) lacks its 0x80"))
    return Fail("byte 4 (the options) lacks its 0x80");

  StickImageLayout l;
  l.length = n;
  l.checkByte = img[kStickCheckByteAt];
  l.checkSum = CheckByte(img.subspan(kStickBodyStart, n - kStickBodyStart));
  l.checkByteMatches = l.checkSum == l.checkByte;
  l.rate = img[kStickRateAt];
  l.imageFlags = img[kStickOptionsAt] & ~kStickOptionsMark & 0xFF;
  l.buttonFlags = img[kStickButtonFlagsAt];

  // Byte 6 tells where block 1 starts; MT fills the bytes from the header's end up to there
  // (at least one byte: an empty MT is its 0x37).
  if (img[kStickBlock1At] < kStickBlockStartBias + kStickHeaderBytes + 1)
    return Fail("byte 6 puts block 1 inside the header");
  const std::size_t block1 = img[kStickBlock1At] - kStickBlockStartBias;
  if (block1 > n - 2) return Fail("byte 6 puts block 1 past the end");
  // A lone 0x37 leaves mt empty while mtEnd is still 8; a different single byte is kept as a
  // one-byte string.
  if (!(block1 == kStickHeaderBytes + 1 && img[kStickHeaderBytes] == kEmptyStickBlock))
    l.mt.assign(img.begin() + kStickHeaderBytes, img.begin() + static_cast<long>(block1));
  l.mtEnd = block1;

  std::size_t i = block1;
  // Moves i on success alone, so the error messages can name the index of the length byte. 0x8D
  // means 13 data bytes and moves i on by 14. A block may end right at n - 2 but not reach into
  // the end bytes.
  auto take = [&](std::vector<std::uint8_t>& into) {
    if (i >= n - 2 || img[i] <= kStickBlockLengthMark) return false;
    const std::size_t len = img[i] & ~kStickBlockLengthMark & 0xFF;
    if (i + 1 + len > n - 2) return false;
    into.assign(img.begin() + i + 1, img.begin() + i + 1 + len);
    i += 1 + len;
    return true;
  };
  for (int b = 1; b <= kStickButtonBlocks; ++b) {
    l.buttonAt[static_cast<std::size_t>(b)] = i;
    if (i < n - 2 && img[i] == kEmptyStickBlock) {
      ++i;
      continue;
    }
    std::vector<std::uint8_t> data;
    if (!take(data))
      return Fail("block " + std::to_string(b) + " at index " + std::to_string(i) +
                  " is neither empty (0x37) nor a block that fits");
    l.button[static_cast<std::size_t>(b)] = std::move(data);
  }
  // An empty block has no place here: take refuses 0x37, as it does every byte up to 0x80.
  while (i < n - 2) {
    l.afterAt.push_back(i);
    std::vector<std::uint8_t> data;
    if (!take(data))
      return Fail("the block at index " + std::to_string(i) + " after block 88 does not fit");
    l.after.push_back(std::move(data));
  }
  if (img[n - 2] != kStickEnd1 || img[n - 1] != kStickEnd2)
    return Fail("the image does not end in 0x81 0x30");
  return {std::move(l), ""};
}

}  // namespace

StickImageReadResult ReadStickImage(std::span<const std::uint8_t> img) {
  return Read(img, nullptr);
}

// Faults go behind what the list already holds, and stay there when the read fails later on.
StickImageReadResult ReadStickImageLenient(std::span<const std::uint8_t> img,
                                           std::vector<StickHeaderFault>& faults) {
  return Read(img, &faults);
}

}  // namespace formats
