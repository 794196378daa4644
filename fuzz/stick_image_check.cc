#include "fuzz/stick_image_check.h"

#include "formats/stick_image_reader.h"

namespace fuzz {

// The reader holds the image to its layout; on top, the values the compiler never writes.
std::string StickImageFault(std::span<const std::uint8_t> image) {
  const auto read = formats::ReadStickImage(image);
  if (!read.layout) return read.error;
  const formats::StickImageLayout& l = *read.layout;
  if (!l.checkByteMatches) return "check byte";
  if (l.rate == 0 || l.rate == 255) return "rate " + std::to_string(l.rate);
  if ((l.imageFlags & 0x11) != 0) return "image flags";
  return {};
}

}  // namespace fuzz
