// Writes the built-in throttle setup image as the throttle receives it (125 bytes, check byte
// first), for the VM bench to compare with what reached the keyboard.
#include <cstdio>

#include "formats/setup_image.h"

int main(int argc, char** argv) {
  if (argc != 2) return std::fprintf(stderr, "usage: vm_setup_image OUT\n"), 2;
  formats::ThrottleImageBuffer image{};
  formats::BuildSetupImage(image);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f ||
      std::fwrite(image.data(), 1, formats::SetupImage.size(), f) != formats::SetupImage.size() ||
      std::fclose(f))
    return std::perror(argv[1]), 1;
  return 0;
}
