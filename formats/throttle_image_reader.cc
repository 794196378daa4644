/*
 * Parses a throttle image in one forward pass and stops at the first byte that breaks the layout,
 * with its index in the error. The group ends come first, because they size the code table, fix
 * where the rows start and decide which key offsets are valid later on. A cursor then takes the
 * control rows, the THR header with its step keys, and the two MT strings, each starting where the
 * one before it ended. What remains must be zero.
 */
#include "formats/throttle_image_reader.h"

#include "formats/check_byte.h"

namespace formats {

namespace {

// Peek and Take do not check the range, so AtEnd has to be asked before each of them.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> b) : b_(b) {}
  bool AtEnd() const { return i_ >= b_.size(); }
  std::uint8_t Peek() const { return b_[i_]; }
  std::uint8_t Take() { return b_[i_++]; }
  std::size_t Index() const { return i_; }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t i_ = 0;
};

// Offsets count from 8 and the last group end is exclusive: with an end of 0x37 the keys are 8 to
// 0x36. The group ends must be filled in before this is called.
bool IsKeyOffset(int v, const ThrottleImageLayout& l) { return v >= 8 && v < l.groupEnds[7]; }

// An item byte inside a control or MT row: a key at a known offset, the /N command, or (for
// flag 0x00 only) a header value below 8.
bool ValidItem(std::uint8_t b, const ThrottleImageLayout& l) {
  const int v = b & 0x3F;
  // Tested before the offset check, which would refuse it: its low six bits are 7, below the first
  // key offset.
  if (b == 0x47) return true;
  if ((b & 0xC0) == 0x00 && v < 8) return v == 0x02 || v == 0x03 || v == 0x06;
  return IsKeyOffset(v, l);
}

}  // namespace

ImageReadResult ReadThrottleImage(std::span<const std::uint8_t> image) {
  auto fail = [](std::string what, std::size_t at) {
    return ImageReadResult{std::nullopt, what + " at index " + std::to_string(at)};
  };
  if (image.size() < 11) return fail("image too short", image.size());

  ThrottleImageLayout l;
  l.checkByte = image[0];
  l.checkByteMatches = CheckByte(image.subspan(kThrottleBodyStart)) == l.checkByte;
  l.mode = image[1];
  l.rateBits = l.mode & 0xFC;
  l.ubWithoutA = (l.mode & 2) != 0;
  l.lbMbWithoutA = (l.mode & 1) != 0;

  // Starting at 8 also refuses a first group that ends before the table begins. Equal ends are
  // allowed and make an empty group.
  int previous = 8;
  for (std::size_t g = 0; g < 8; ++g) {
    l.groupEnds[g] = image[2 + g];
    if (l.groupEnds[g] < previous) return fail("group end below the one before", 2 + g);
    previous = l.groupEnds[g];
  }
  // Offset k is stored at image index k + 2. With a last end of 0x37 (55) the codes fill indexes
  // 10 to 56 and the rows start at 57.
  if (static_cast<std::size_t>(l.groupEnds[7]) + 2 > image.size())
    return fail("code table longer than the image", 9);
  int start = 8;
  for (std::size_t g = 0; g < 8; ++g) {
    for (int k = start; k < l.groupEnds[g]; ++k)
      l.groupCodes[g].push_back(image[static_cast<std::size_t>(k + 2)]);
    start = l.groupEnds[g];
  }

  Cursor c(image.subspan(static_cast<std::size_t>(l.groupEnds[7]) + 2));
  const std::size_t base = static_cast<std::size_t>(l.groupEnds[7]) + 2;

  auto readControlRow = [&](int control) -> std::optional<std::string> {
    ImageRow row{control, {}};
    if (c.AtEnd()) return "image ends inside the rows";
    if (c.Peek() == 0x01) {
      row.bytes.push_back(c.Take());
      l.controlRows.push_back(row);
      return std::nullopt;
    }
    // A row ends with the first key whose two top bits are clear. The header values 2, 3 and 6
    // have them clear too, but lie below 8 and so do not end it.
    for (;;) {
      if (c.AtEnd()) return "row runs past the image";
      const std::uint8_t b = c.Peek();
      if (!ValidItem(b, l)) return "bad item byte in row " + std::to_string(control);
      if (b == 0x06 && !(control == image_row::HM && row.bytes.empty()))
        return "HM header outside the HM row";
      row.bytes.push_back(c.Take());
      if ((b & 0xC0) == 0x00 && (b & 0x3F) >= 8) break;
    }
    l.controlRows.push_back(row);
    return std::nullopt;
  };

  // HM has no 0x01 placeholder: without a leading 0x06 the first row is taken as HU's.
  l.hasHm = !c.AtEnd() && c.Peek() == 0x06;
  for (int control = l.hasHm ? image_row::HM : image_row::HU; control <= image_row::TG; ++control) {
    if (auto e = readControlRow(control)) return fail(*e, base + c.Index());
  }

  if (c.AtEnd()) return fail("image ends before the THR row", base + c.Index());
  const std::uint8_t header = c.Take();
  if (header == 0x00) {
    l.gameType = 0;
  } else if (header == 0x04 || header == 0x05) {
    l.gameType = header == 0x04 ? 1 : 2;
    l.thrRow.control = image_row::THR;
    l.thrRow.bytes.push_back(header);
    if (c.AtEnd()) return fail("THR row cut short", base + c.Index());
    l.throttleSteps = c.Take();
    if (c.AtEnd()) return fail("THR row cut short", base + c.Index());
    l.abSteps = c.Take();
    l.thrRow.bytes.push_back(static_cast<std::uint8_t>(l.throttleSteps));
    l.thrRow.bytes.push_back(static_cast<std::uint8_t>(l.abSteps));
    // Type 1 has six keys whatever the two counts say; type 2 has one per step, so 25 and 5 give
    // 30.
    const int keys = l.gameType == 1 ? 6 : l.throttleSteps + l.abSteps;
    for (int k = 0; k < keys; ++k) {
      if (c.AtEnd()) return fail("THR row cut short", base + c.Index());
      const std::uint8_t v = c.Take();
      // A /N (7) counts as a step, as the compiler counts it, and like every /N it stands in
      // front of a key.
      const bool slashN = v == 7;
      // The byte is already taken, so the - 1 in the error points back at it.
      if (slashN && (k + 1 == keys || c.AtEnd() || !IsKeyOffset(c.Peek(), l)))
        return fail("THR /N without a step key after it", base + c.Index() - 1);
      if (!slashN && !IsKeyOffset(v, l))
        return fail("THR step key outside the code table", base + c.Index() - 1);
      l.thrItems.push_back(v);
      l.thrRow.bytes.push_back(v);
    }

    l.mtRow.control = image_row::MT;
    // Keys before the last carry flag 0x40 and the last carries lastFlag; 0x47 may stand before a
    // key and does not end the string. The bytes 0x47 0x98 0x19 give a press string of 0x47 0x98
    // and a release string of 0x19. The marker 0xC8 goes into mtRow alone, so the string stays
    // empty.
    auto readMtString = [&](std::vector<std::uint8_t>& into,
                            std::uint8_t lastFlag) -> std::optional<std::string> {
      if (c.AtEnd()) return "MT row cut short";
      if (c.Peek() == 0xC8) {
        l.mtRow.bytes.push_back(c.Take());
        return std::nullopt;
      }
      for (;;) {
        if (c.AtEnd()) return "MT row cut short";
        const std::uint8_t b = c.Take();
        const int v = b & 0x3F;
        if (b != 0x47 && !IsKeyOffset(v, l)) return "bad MT item";
        into.push_back(b);
        l.mtRow.bytes.push_back(b);
        if (b != 0x47 && (b & 0xC0) == lastFlag) return std::nullopt;
        if (b != 0x47 && (b & 0xC0) != 0x40) return "bad MT item flag";
      }
    };
    if (auto e = readMtString(l.mtPress, 0x80)) return fail(*e, base + c.Index());
    if (auto e = readMtString(l.mtRelease, 0x00)) return fail(*e, base + c.Index());
  } else {
    return fail("neither 0x00 nor a THR header after the rows", base + c.Index() - 1);
  }

  // The cursor counts from the first row, so base turns its index into one of the whole image.
  l.used = static_cast<int>(base + c.Index());
  for (std::size_t i = static_cast<std::size_t>(l.used); i < image.size(); ++i)
    if (image[i] != 0) return fail("non-zero byte after the image", i);
  return ImageReadResult{l, ""};
}

}  // namespace formats
