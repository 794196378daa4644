#include "stick/image_dump.h"

#include <ostream>

#include "app/image_dump.h"
#include "formats/stick_image_reader.h"
#include "stick_compiler/keywords.h"

namespace stick {
namespace {

constexpr std::uint8_t kStickF7 = 0x2F;

// A count after DLY or RPT: n mod 128, then (n div 128) mod 128, plus 2 unless n mod 256 is 0.
int DecodeCount(std::uint8_t low, std::uint8_t high) {
  if (low == 0 && high % 2 == 0) return 128 * high;
  return low + 128 * (high - 2);
}

std::string KeyName(std::uint8_t code) {
  std::string name = app::ScanCodeName(code, kStickF7);
  // A letter alone is written in lower case in a source; upper case means SHIFT with it.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return name;
}

std::string Modifiers(int m) {
  std::string s;
  if (m & 1) s += "SHF ";
  if (m & 2) s += "CTL ";
  if (m & 4) s += "ALT ";
  return s;
}

// The bytes of a button block or the MT string as words: keys by name, the form, group and
// command bytes by what they stand for, "|" where a string ends (bit 7).
std::string DecodeKeys(const std::vector<std::uint8_t>& d) {
  std::string out;
  auto word = [&](const std::string& w) { out += (out.empty() ? "" : " ") + w; };
  std::size_t i = 0;
  auto raw = [&]() -> std::uint8_t { return i < d.size() ? d[i++] : 0; };
  while (i < d.size()) {
    const std::uint8_t b = d[i++];
    const std::uint8_t v = b & 0x7F;
    bool ends = (b & 0x80) != 0;
    switch (v) {
      case 0x00:
        word("/N");
        break;
      case 0x02:
        word("/O-/I");
        break;
      case 0x08:
        word("/T");
        break;
      case 0x39: {
        const int states = raw();
        const int variable = raw();
        word("/T(" + std::to_string(states) + " states, variable " + std::to_string(variable) +
             ")");
        break;
      }
      case 0x3F:
        word("/U-/M-/D");
        break;
      case 0x0F:
        word("/H");
        break;
      case 0x13:
        word("{");
        break;
      case 0x17:
      case 0x18: {
        const std::uint8_t low = raw();
        const std::uint8_t high = raw();
        word(std::string(v == 0x17 ? "DLY" : "RPT") + "(" + std::to_string(DecodeCount(low, high)) +
             ")");
        break;
      }
      case 0x19:
        word("(");
        break;
      case 0x1F:
        word("(hold release)");
        break;
      case 0x20:
        word("/R");
        break;
      case 0x27:
        word("}");
        break;
      case 0x38: {
        std::string values;
        for (;;) {
          if (i + 1 >= d.size()) break;
          const int value = d[i] + 128 * d[i + 1];
          i += 2;
          if (value == 0) break;
          values += (values.empty() ? "" : " ") + app::HexByte(static_cast<unsigned>(value));
        }
        if (i < d.size() && (d[i] & 0x7F) == 0x27) ends = (d[i++] & 0x80) != 0;
        word("RAW(" + values + ")");
        break;
      }
      default:
        if (v >= 0x5F && v <= 0x65 && i < d.size()) {
          const std::uint8_t key = d[i++];
          ends = (key & 0x80) != 0;
          word(Modifiers(v - 94) + KeyName(key & 0x7F));
        } else {
          word(KeyName(v));
        }
    }
    if (ends) word("|");
  }
  return out;
}

struct AnalogName {
  const char* name;
  const char* kind;
};
constexpr AnalogName kAnalog[8] = {{"JSX", "bipolar"},   {"JSY", "bipolar"},  {"LBRK", "unipolar"},
                                   {"RBRK", "unipolar"}, {"RDDR", "bipolar"}, {"THR", "throttle"},
                                   {"ANT", "bipolar"},   {"RNG", "unipolar"}};

// An analog block: 0x28, the control byte (its high nibble names the control, 0x08 and 0x0C
// the type), then numbers and keys as they stand.
void DumpAfterBlock(const std::vector<std::uint8_t>& d, std::ostream& out) {
  if (d.size() == 3 && d[0] == 0x28 && d[1] == 0x0F) {
    out << "mouse block: driver " << (d[2] - 0x40) << '\n';
    return;
  }
  if (d.size() < 2 || d[0] != 0x28 || (d[1] >> 4) > 7) {
    out << "block after 88 of unknown kind:";
    for (const auto b : d) out << ' ' << app::HexByte(b);
    out << '\n';
    return;
  }
  const AnalogName& a = kAnalog[d[1] >> 4];
  const int type = (d[1] & 0x0C) == 0x0C ? 3 : (d[1] & 0x08) ? 2 : 1;
  const std::size_t numbers = std::string_view(a.kind) == "throttle" ? 2 : 1;
  out << a.name << " (" << a.kind << ") type " << type << ':';
  std::size_t i = 2;
  for (std::size_t k = 0; k < numbers && i < d.size(); ++k) out << ' ' << int{d[i++]};
  out << " keys:";
  while (i < d.size()) {
    const std::uint8_t v = d[i++];
    if (v >= 0x5F && v <= 0x65 && i < d.size())
      out << ' ' << Modifiers(v - 94) << KeyName(d[i++]);
    else
      out << ' ' << KeyName(v);
  }
  out << '\n';
}

}  // namespace

std::string BlockName(int block) {
  // Keyword n is slot n - 16 * row (1 to 16) of its row; a slot's word starts at 8 * slot.
  if (block < 1 || block > 128) return std::to_string(block);
  const auto& row = stick_compiler::KeywordTable[(block - 1) / 16];
  const std::size_t start = 8 * static_cast<std::size_t>(block - 16 * ((block - 1) / 16));
  if (start + 1 >= row.size()) return std::to_string(block);
  const std::size_t end = row.find('/', start + 1);
  return std::string(row.substr(start, end - start));
}

std::string DumpStickImage(const std::vector<std::uint8_t>& image, std::ostream& out) {
  const auto read = formats::ReadStickImage(image);
  if (!read.layout) return read.error;
  const formats::StickImageLayout& l = *read.layout;
  out << "length " << l.length << " bytes (byte 1 " << app::HexByte(image[1]) << ", pages "
      << int{image[2]} << ")\n";
  out << "rate " << int{l.rate} << '\n';
  std::string options;
  using namespace formats::stick_flag;
  if (l.imageFlags & kHbx) options += " HBX";
  if (l.imageFlags & kZrk) options += " ZRK";
  if (l.imageFlags & kAuxIO) options += " XIO";
  if (l.imageFlags & kFclk) options += " FCLK";
  if (l.imageFlags & kSwapTg) options += " SWAPTG";
  out << "options" << (options.empty() ? " none" : options) << " (byte 4 " << app::HexByte(image[4])
      << ")\n";
  out << "button flags " << app::HexByte(l.buttonFlags) << ':';
  constexpr const char* kFlagNames[8] = {"TG1", "S2",   "S3",      "S4",
                                         "THR", "RDDR", "JSX/JSY", "LBRK/RBRK"};
  for (int bit = 0; bit < 8; ++bit)
    if (l.buttonFlags & (1 << bit)) out << ' ' << kFlagNames[bit];
  out << '\n';
  if (!l.mt.empty()) out << "BTN MT: " << DecodeKeys(l.mt) << '\n';
  for (int b = 1; b <= 88; ++b)
    if (const auto& block = l.button[static_cast<std::size_t>(b)])
      out << "BTN " << BlockName(b) << ": " << DecodeKeys(*block) << '\n';
  for (const auto& block : l.after) DumpAfterBlock(block, out);
  out << "check byte " << app::HexByte(l.checkByte) << ", the bytes from index 3 on add up to "
      << app::HexByte(l.checkSum) << '\n';
  if (!l.checkByteMatches)
    return "wrong check byte: byte 0 is " + app::HexByte(l.checkByte) +
           ", the bytes from index 3 on add up to " + app::HexByte(l.checkSum);
  return {};
}

}  // namespace stick
