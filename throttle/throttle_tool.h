#pragma once
// svqload: the throttle tool.
#include <ostream>

#include "platform/command_line.h"

namespace throttle {

int Main(int argc, char** argv);

// svqload --compile FILE [--memory 128|256] [--output OUT]: the exit status.
int CompileOnlyMain(const platform::CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace throttle
