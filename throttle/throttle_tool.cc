#include "throttle/throttle_tool.h"

#include <iostream>

#include "platform/command_line.h"
#include "throttle/compile_only.h"

namespace throttle {

int Main(int argc, char** argv) {
  const auto cl = platform::ParseCommandLine(argc, argv, {"output", "memory"});
  if (cl.Has("compile")) return throttle::CompileOnlyMain(cl, std::cout, std::cerr);
  std::cerr << "svqload: the download run is not built yet\n";
  return 1;
}

}  // namespace throttle
