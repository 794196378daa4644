// Writes the files one fuzz input is carved into, so a script can hand the same compile to a
// program that is not linked with the fuzz targets (scripts/compare_builds.sh runs the tools'
// compile-only mode over them).
//
//   carve_tool INPUT DIR SOURCE MACRO_EXT EXTRA
//
// writes DIR/SOURCE (the source part), DIR/<base name>.MACRO_EXT for each macro part and, when
// the input has a last part that is not empty, DIR/EXTRA with its bytes. A later macro part with
// the same base name replaces the earlier one, as in the fuzz targets' scratch directory.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz/carve.h"

namespace {

bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::cerr << "carve_tool: cannot write " << path << '\n';
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: carve_tool INPUT DIR SOURCE MACRO_EXT EXTRA\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "carve_tool: cannot read " << argv[1] << '\n';
    return 2;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string dir = argv[2];
  const fuzz::CarvedInput carved = fuzz::Carve(data);

  bool ok = WriteFile(dir + "/" + argv[3], carved.source);
  for (const auto& m : carved.macros)
    ok = WriteFile(dir + "/" + m.baseName + "." + argv[4], m.text) && ok;
  if (!carved.extra.empty()) ok = WriteFile(dir + "/" + argv[5], carved.extra) && ok;
  return ok ? 0 : 2;
}
