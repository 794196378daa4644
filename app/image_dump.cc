#include "app/image_dump.h"

#include <ostream>

#include "app/run_error_line.h"
#include "formats/stick_image_reader.h"
#include "lang/scan_codes.h"
#include "platform/dos_files.h"
#include "platform/run_error.h"
#include "platform/shown_text.h"

namespace app {

std::string HexByte(unsigned v) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[(v >> 4) & 0xF] + digits[v & 0xF];
}

std::string ScanCodeName(std::uint8_t code, std::uint8_t f7Code) {
  // The table's first entry for a code is the name the languages look up first.
  for (const auto& k : lang::KeyNameTableWithF7(f7Code))
    if (k.code == code && code != 0) return std::string(k.name);
  return HexByte(code);
}

std::optional<std::string> KeyWord(std::uint8_t code, std::uint8_t f7Code) {
  if (code == 0) return std::nullopt;
  for (const auto& k : lang::KeyNameTableWithF7(f7Code)) {
    if (k.code != code) continue;
    std::string name(k.name);
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
      name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
  }
  return std::nullopt;
}

std::string ModifierWords(int group) {
  std::string s;
  if (group & 1) s += "SHF ";
  if (group & 2) s += "CTL ";
  if (group & 4) s += "ALT ";
  return s;
}

int DumpMain(const std::string& program, const ImageDumper& dump, const ToolSettings& settings,
             std::ostream& out, std::ostream& err) {
  const auto& path = settings.dumpImage;
  const std::string shown = platform::ShownText(path);
  // One byte past the stick's largest image (no throttle image is longer) tells a file that is
  // too long without reading the rest of it.
  constexpr std::size_t kLargest = formats::kStickImageLargest;
  platform::BinaryFileHead head;
  try {
    head = platform::ReadBinaryFileHead(path, kLargest + 1);
  } catch (const platform::RunError& e) {
    // A file error reads the same in both tools.
    err << RunErrorLine(program, platform::Tool::Stick, e) << '\n';
    return 1;
  }
  // The dump is a program: ShownText keeps a line end in the name from starting a line of its
  // own.
  out << "REM " << program << " --dump " << shown << ": " << head.size << " bytes\n";
  std::string fault;
  if (head.size > kLargest)
    fault = "wrong length: " + std::to_string(head.size) + " bytes, more than any image holds (" +
            std::to_string(kLargest) + ")";
  else
    fault = dump(head.bytes, settings, out);
  if (fault.empty()) return 0;
  out.flush();
  err << program << ": " << shown << ": " << fault << '\n';
  return 1;
}

}  // namespace app
