#pragma once
// svqload --compile FILE [--memory 128|256] [--output OUT]: compiles without screen, keyboard or LEDs.
#include <ostream>

#include "platform/command_line.h"

namespace throttle {

// Returns the exit status: 0 on success, 1 on a compile or image error, the DOS code of a file
// or run-time error.
int CompileOnlyMain(const platform::CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace throttle
