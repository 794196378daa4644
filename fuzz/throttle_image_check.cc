#include "fuzz/throttle_image_check.h"

namespace fuzz {
namespace {

constexpr int kFirstOffset = 8;   // key offsets count from image index 2
constexpr int kSlashN = 7;        // the /N command's value
constexpr int kControlRows = 16;  // HU .. TG; HM comes first only when programmed

class Reader {
 public:
  Reader(std::span<const std::uint8_t, 253> image, int end) : image_(image), end_(end) {}
  bool More() const { return pos_ < end_; }
  int Pos() const { return pos_; }
  std::uint8_t Next() { return image_[static_cast<std::size_t>(pos_++)]; }
  std::uint8_t Peek() const { return image_[static_cast<std::size_t>(pos_)]; }

 private:
  std::span<const std::uint8_t, 253> image_;
  int end_;
  int pos_ = 0;
};

std::string At(const std::string& what, int pos) {
  return what + " at index " + std::to_string(pos);
}

// One control row: either the single byte 0x01, or items up to the first one with flag bits 00
// and a key offset, which ends the row. Every key offset must name a stored code.
std::string ReadControlRow(Reader& r, int keyEnd, bool mtRow) {
  if (!r.More()) return At("row missing", r.Pos());
  if (!mtRow && r.Peek() == 0x01) {
    r.Next();
    return {};
  }
  bool first = true;
  while (r.More()) {
    const int pos = r.Pos();
    const std::uint8_t b = r.Next();
    const int flag = b & 0xC0, value = b & 0x3F;
    if (mtRow && b == 0xC8) {
      // An empty string: the release part when it is the second, the press part otherwise.
      if (!first) return {};
      first = false;
      continue;
    }
    first = false;
    if (value < kFirstOffset) {
      // Headers (0x02 /U /M /D, 0x03 toggle, 0x06 HM) and the /N command 0x47 carry no key.
      if (b == 0x02 || b == 0x03 || b == 0x06 || b == 0x47) continue;
      return At("unknown item byte " + std::to_string(b), pos);
    }
    if (value >= keyEnd) return At("key offset past the codes", pos);
    if (flag == 0x00) return {};
  }
  return At("row runs past the end of the image", r.Pos());
}

}  // namespace

std::string ThrottleImageFault(std::span<const std::uint8_t, 253> image, int fillIndex, int last,
                               int gameType) {
  if (fillIndex < 1 || fillIndex > last + 1) return "fill index " + std::to_string(fillIndex);
  int sum = 0;
  for (int i = 1; i <= last; ++i) sum += image[static_cast<std::size_t>(i)];
  if (image[0] != (sum & 0xFF)) return "check byte";
  for (int i = fillIndex; i < 253; ++i)
    if (image[static_cast<std::size_t>(i)] != 0) return At("byte written past the image", i);

  Reader r(image, fillIndex);
  r.Next();  // check byte
  if (!r.More() || (r.Next() & 0xFC) == 0) return "mode byte without a rate";
  int previous = kFirstOffset;
  for (int g = 0; g < 8; ++g) {
    if (!r.More()) return "group offsets cut short";
    const int e = r.Next();
    if (e < previous) return At("group offsets go down", r.Pos() - 1);
    previous = e;
  }
  const int keyEnd = previous;
  if (keyEnd > 64) return "more codes than 6-bit offsets reach";
  for (int k = kFirstOffset; k < keyEnd; ++k) {
    if (!r.More()) return "codes cut short";
    if (r.Next() == 0) return At("empty scan code", r.Pos() - 1);
  }

  const bool hm = r.More() && r.Peek() == 0x06;
  for (int row = 0; row < kControlRows + (hm ? 1 : 0); ++row)
    if (auto fault = ReadControlRow(r, keyEnd, false); !fault.empty()) return fault;

  if (gameType == 0) {
    if (!r.More() || r.Next() != 0x00) return "game type 0 image does not end in 0x00";
  } else {
    if (!r.More()) return "THR row missing";
    // The row carries the game type in force when THR was read; a later GAME may change the
    // type of the image but not the layout of a row already written.
    const int header = r.Next();
    if (header != 0x04 && header != 0x05) return At("THR header", r.Pos() - 1);
    if (!r.More()) return "THR counts missing";
    const int first = r.Next();
    if (!r.More()) return "THR counts missing";
    const int second = r.Next();
    const int steps = header == 0x04 ? 6 : first + second;
    for (int i = 0; i < steps; ++i) {
      if (!r.More()) return "THR step keys cut short";
      const int k = r.Next();
      // A /N among the steps is one of them (the row has no flags, so it is the plain 7), and
      // a key must follow it.
      if (k == kSlashN) {
        if (i + 1 == steps || !r.More() || r.Peek() < kFirstOffset || r.Peek() >= keyEnd)
          return At("THR /N without a step key after it", r.Pos() - 1);
        continue;
      }
      if (k < kFirstOffset || k >= keyEnd) return At("THR step key offset", r.Pos() - 1);
    }
    // The press string (its last key flagged 0x80), then the release string or 0xC8.
    if (auto fault = ReadControlRow(r, keyEnd, true); !fault.empty()) return "MT: " + fault;
  }
  if (r.More()) return At("bytes after the last row", r.Pos());
  return {};
}

}  // namespace fuzz
