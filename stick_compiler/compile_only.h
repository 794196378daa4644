#pragma once
// k7rload --compile FILE [--output OUT]: compiles without screen, keyboard or LEDs.
#include <ostream>

#include "platform/command_line.h"

namespace stick_compiler {

// Returns the exit status: 0 on success, 1 on a compile or image error, the DOS code of a file
// or run-time error.
int CompileOnlyMain(const platform::CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace stick_compiler
