#pragma once
// Reads a stick image back into its parts: the header, the MT string, the 88 button blocks and
// the blocks behind them (the defined analog controls, then the mouse block). Independent of the
// compiler, so the fuzz checker, the compiler's tests and --dump all read images the one way.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/stick_layout.h"

namespace formats {

struct StickImageLayout {
  std::uint8_t checkByte = 0;
  std::uint8_t checkSum = 0;  // what the bytes from index 3 on add up to
  bool checkByteMatches = false;
  std::size_t length = 0;
  std::uint8_t rate = 0;
  std::uint8_t imageFlags = 0;  // byte 4 without its 0x80
  std::uint8_t buttonFlags = 0;
  std::vector<std::uint8_t> mt;                                     // empty: no MT string
  std::array<std::optional<std::vector<std::uint8_t>>, 89> button;  // blocks 1..88
  // The blocks after block 88, each without its length byte: analog blocks in number order,
  // then the mouse block when the image carries one.
  std::vector<std::vector<std::uint8_t>> after;
  // Where each part starts in the image: its length byte (or 0x37), MT's first byte.
  std::array<std::size_t, 89> buttonAt{};
  std::vector<std::size_t> afterAt;
  std::size_t mtEnd = 8;  // the index block 1 starts at
};

struct StickImageReadResult {
  std::optional<StickImageLayout> layout;
  std::string error;  // where the bytes stop following the layout
};

// `image` is the whole image, check byte first. A wrong length, page byte or block structure
// fails the read; the check byte is compared, not required.
StickImageReadResult ReadStickImage(std::span<const std::uint8_t> image);

// A header field that disagrees with the bytes it describes: its index and what is wrong.
struct StickHeaderFault {
  std::size_t index;
  std::string what;
};
// The same reading for a damaged image: a length outside the stick's range and length, page
// and option bytes that disagree with the image go to `faults`, and the blocks are read on as
// far as their own structure holds.
StickImageReadResult ReadStickImageLenient(std::span<const std::uint8_t> image,
                                           std::vector<StickHeaderFault>& faults);

}  // namespace formats
