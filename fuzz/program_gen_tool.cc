// Writes random programs of either language to disk, so a script can hand them to programs that
// are not linked with the tests (scripts/compare_builds.sh compiles them with two builds).
//
//   program_gen_tool stick|throttle SEED COUNT DIR
//
// writes DIR/<n>/ for n = 1..COUNT, each holding one program's source and macro files; the
// source's DOS name is the one file whose name starts with "P".
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "testing/program_gen.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: program_gen_tool stick|throttle SEED COUNT DIR\n";
    return 2;
  }
  const std::string language = argv[1];
  if (language != "stick" && language != "throttle") {
    std::cerr << "program_gen_tool: no language " << language << '\n';
    return 2;
  }
  test_support::ProgramGenerator gen(
      language == "stick" ? test_support::GenLanguage::Stick : test_support::GenLanguage::Throttle,
      std::strtoull(argv[2], nullptr, 10));
  const int count = std::atoi(argv[3]);
  for (int n = 1; n <= count; ++n) {
    const std::filesystem::path dir = std::filesystem::path(argv[4]) / std::to_string(n);
    std::filesystem::create_directories(dir);
    for (const auto& f : gen.Next().files) {
      std::ofstream out(dir / f.name, std::ios::binary | std::ios::trunc);
      out << f.bytes;
      if (!out) {
        std::cerr << "program_gen_tool: cannot write " << (dir / f.name).string() << '\n';
        return 1;
      }
    }
  }
  return 0;
}
