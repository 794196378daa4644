#include "stick/stick_tool.h"

#include <iostream>

#include "platform/command_line.h"
#include "stick_compiler/compile_only.h"

namespace stick {

int Main(int argc, char** argv) {
  const auto cl = platform::ParseCommandLine(argc, argv, {"output", "memory"});
  if (cl.Has("compile")) return stick_compiler::CompileOnlyMain(cl, std::cout, std::cerr);
  std::cerr << "k7rload: the download run is not built yet\n";
  return 1;
}

}  // namespace stick
