#include "throttle/image_dump.h"

#include <ostream>

#include "app/image_dump.h"
#include "formats/throttle_image_reader.h"
#include "formats/throttle_layout.h"
#include "throttle_compiler/keywords.h"

namespace throttle {
namespace {

constexpr std::uint8_t kThrottleF7 = 0x83;

std::string Modifiers(int group) {
  std::string s;
  if (group & 1) s += "SHF ";
  if (group & 2) s += "CTL ";
  if (group & 4) s += "ALT ";
  return s;
}

std::string KeyName(std::uint8_t code) {
  std::string name = app::ScanCodeName(code, kThrottleF7);
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return name;
}

// The key at an offset with the modifiers of its group.
std::string KeyAt(const formats::ThrottleImageLayout& l, int offset) {
  const auto code = l.CodeAt(offset);
  if (!code) return "offset " + std::to_string(offset) + "?";
  return Modifiers(l.GroupOf(offset)) + KeyName(*code);
}

// Item bytes as words: the headers and /N by name, keys by name, "|" where a string ends,
// "/R" where a press part hands over to its release part.
std::string DecodeItems(const formats::ThrottleImageLayout& l,
                        const std::vector<std::uint8_t>& items) {
  std::string out;
  auto word = [&](const std::string& w) { out += (out.empty() ? "" : " ") + w; };
  for (const auto b : items) {
    if (b == 0x02) {
      word("/U-/M-/D");
      continue;
    }
    if (b == 0x03) {
      word("/T");
      continue;
    }
    if (b == 0x06) {
      word("(HM header)");
      continue;
    }
    if (b == 0x47) {
      word("/N");
      continue;
    }
    if (b == 0xC8) {
      word("(empty)");
      continue;
    }
    word(KeyAt(l, b & 0x3F));
    switch (b & 0xC0) {
      case 0x80:
        word("|");
        break;
      case 0xC0:
        word("/R");
        break;
      case 0x00:
        word("|");
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace

std::string ControlName(int control) {
  const std::size_t start = 6 * static_cast<std::size_t>(control);
  if (control < 1 || start + 1 >= kKeywordTable.size()) return std::to_string(control);
  const std::size_t end = kKeywordTable.find('/', start + 1);
  return std::string(kKeywordTable.substr(start, end - start));
}

std::string DumpThrottleImage(const std::vector<std::uint8_t>& image, std::optional<int> imageLast,
                              std::ostream& out) {
  const std::size_t small = formats::kThrottleImageLast128 + 1,
                    large = formats::kThrottleImageLast256 + 1;
  if (imageLast) {
    const std::size_t want = static_cast<std::size_t>(*imageLast) + 1;
    if (image.size() != want)
      return "wrong length: " + std::to_string(image.size()) + " bytes, the " +
             std::to_string(*imageLast + 4) + "-byte throttle takes " + std::to_string(want);
  } else if (image.size() != small && image.size() != large) {
    return "wrong length: " + std::to_string(image.size()) + " bytes, a throttle image has " +
           std::to_string(small) + " (128-byte throttle) or " + std::to_string(large) +
           " (256-byte throttle)";
  }
  const auto read = formats::ReadThrottleImage(image);
  if (!read.layout) return read.error;
  const formats::ThrottleImageLayout& l = *read.layout;
  out << "memory " << (image.size() == small ? 128 : 256) << "-byte throttle\n";
  out << "mode " << app::HexByte(l.mode) << ": rate bits " << l.rateBits
      << (l.ubWithoutA ? ", UB without /A" : "") << (l.lbMbWithoutA ? ", LB/MB without /A" : "")
      << '\n';
  int start = 8;
  for (std::size_t g = 0; g < 8; ++g) {
    if (!l.groupCodes[g].empty()) {
      out << "keys "
          << (g == 0 ? std::string("without modifier")
                     : "with " + Modifiers(static_cast<int>(g))
                                     .substr(0, Modifiers(static_cast<int>(g)).size() - 1))
          << " (offsets " << start << "-" << l.groupEnds[g] - 1 << "):";
      for (const auto code : l.groupCodes[g]) out << ' ' << KeyName(code);
      out << '\n';
    }
    start = l.groupEnds[g];
  }
  for (const auto& row : l.controlRows) {
    out << "BTN " << ControlName(row.control) << ": ";
    if (!row.Programmed()) {
      out << "not programmed\n";
      continue;
    }
    out << DecodeItems(l, row.bytes) << '\n';
  }
  out << "game type " << l.gameType << '\n';
  if (l.gameType != 0) {
    out << "THR: " << l.throttleSteps << " throttle steps, " << l.abSteps << " AB steps, keys:";
    for (const auto v : l.thrItems) out << ' ' << (v == 7 ? std::string("/N") : KeyAt(l, v));
    out << '\n';
    out << "BTN MT: " << DecodeItems(l, l.mtRow.bytes) << '\n';
  }
  out << "bytes in use " << l.used << " of " << image.size() << '\n';
  unsigned sum = 0;
  for (std::size_t i = 1; i < image.size(); ++i) sum += image[i];
  out << "check byte " << app::HexByte(l.checkByte) << ", the bytes from index 1 on add up to "
      << app::HexByte(sum & 0xFF) << '\n';
  if (!l.checkByteMatches)
    return "wrong check byte: byte 0 is " + app::HexByte(l.checkByte) +
           ", the bytes from index 1 on add up to " + app::HexByte(sum & 0xFF);
  return {};
}

}  // namespace throttle
