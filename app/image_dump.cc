#include "app/image_dump.h"

#include <fstream>
#include <iterator>
#include <ostream>

#include "lang/scan_codes.h"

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

int DumpMain(const std::string& program, const ImageDumper& dump, const platform::CommandLine& cl,
             std::ostream& out, std::ostream& err) {
  const auto path = cl.Value("dump").value_or("");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << program << ": cannot read the image file " << path << '\n';
    return 1;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  if (in.bad()) {
    err << program << ": cannot read the image file " << path << '\n';
    return 1;
  }
  // The dump is a program: a line end in the name must not start a line of its own.
  std::string shown = path;
  for (auto& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  out << "REM " << program << " --dump " << shown << ": " << bytes.size() << " bytes\n";
  const std::string fault = dump(bytes, cl, out);
  if (fault.empty()) return 0;
  out.flush();
  err << program << ": " << path << ": " << fault << '\n';
  return 1;
}

}  // namespace app
