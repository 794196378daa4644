#pragma once
// Reads a throttle image back into its parts: mode byte, key groups, one row per control, the
// THR and MT rows. Independent of the compiler, so the fuzz checker, the tests and --dump all
// read images the one way, the built-in setup image included.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formats {

// Control numbers as the throttle language numbers them; rows stand in this order.
namespace image_row {
inline constexpr int HM = 1, HU = 2, TG = 17, MT = 18, THR = 31;
}  // namespace image_row

struct ImageRow {
  int control = 0;
  std::vector<std::uint8_t> bytes;
  // A control that was not programmed is the single byte 0x01.
  bool Programmed() const { return !(bytes.size() == 1 && bytes[0] == 0x01); }
};

struct ThrottleImageLayout {
  std::uint8_t checkByte = 0;
  bool checkByteMatches = false;
  std::uint8_t mode = 0;
  int rateBits = 0;           // bits 7..2 of the mode byte
  bool ubWithoutA = false;    // bit 1
  bool lbMbWithoutA = false;  // bit 0
  std::array<int, 8> groupEnds{};
  std::array<std::vector<std::uint8_t>, 8> groupCodes;
  bool hasHm = false;
  std::vector<ImageRow> controlRows;  // HM when present, then HU .. TG
  int gameType = 0;                   // 0: the rows end in a single 0x00
  int throttleSteps = 0;
  int abSteps = 0;
  std::vector<std::uint8_t> thrItems;  // the step keys' offsets (7 for a /N)
  ImageRow thrRow;                     // header, both counts and the items
  std::vector<std::uint8_t> mtPress;   // empty for the 0xC8 marker
  std::vector<std::uint8_t> mtRelease;
  ImageRow mtRow;
  int used = 0;  // bytes in use, check byte included; all after them are zero

  const ImageRow* Row(int control) const {
    for (const auto& r : controlRows)
      if (r.control == control) return &r;
    return nullptr;
  }
  // The scan code stored at a key offset, with its modifier group (1 SHF, 2 CTL, 4 ALT).
  std::optional<std::uint8_t> CodeAt(int offset) const {
    int start = 8;
    for (std::size_t g = 0; g < 8; ++g) {
      if (offset >= start && offset < groupEnds[g])
        return groupCodes[g][static_cast<std::size_t>(offset - start)];
      start = groupEnds[g];
    }
    return std::nullopt;
  }
  int GroupOf(int offset) const {
    int start = 8;
    for (int g = 0; g < 8; ++g) {
      if (offset >= start && offset < groupEnds[static_cast<std::size_t>(g)]) return g;
      start = groupEnds[static_cast<std::size_t>(g)];
    }
    return -1;
  }
};

struct ImageReadResult {
  std::optional<ThrottleImageLayout> layout;
  std::string error;  // where the bytes stop following the layout
};

// `image` holds bytes 0 .. ThrottleImageLast (125 or 253 bytes). The check byte is compared,
// not required: `checkByteMatches` says whether it holds.
ImageReadResult ReadThrottleImage(std::span<const std::uint8_t> image);

}  // namespace formats
