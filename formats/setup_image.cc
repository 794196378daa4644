/*
 * Copies the fixed table to the front of the buffer, then overwrites byte 0 with the sum of the
 * table's remaining bytes.
 */
#include "formats/setup_image.h"

#include <algorithm>

#include "formats/check_byte.h"

namespace formats {

void BuildSetupImage(ThrottleImageBuffer& image) {
  std::copy(SetupImage.begin(), SetupImage.end(), image.begin());
  image[0] = CheckByte(
      std::span<const std::uint8_t>(image).subspan(kThrottleBodyStart, SetupImage.size() - 1));
}

}  // namespace formats
