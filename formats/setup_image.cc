#include "formats/setup_image.h"

#include <algorithm>

namespace formats {

void BuildSetupImage(ThrottleImageBuffer& image) {
  std::copy(SetupImage.begin(), SetupImage.end(), image.begin());
  unsigned sum = 0;
  for (std::size_t i = 1; i < SetupImage.size(); ++i) sum += image[i];
  image[0] = static_cast<std::uint8_t>(sum & 0xFF);
}

}  // namespace formats
