#pragma once
// The one stderr line that tells, once the terminal is back, what a file or run-time error
// was: "k7rload: K7RLOAD.DAT: Unknown Disk/System Error (106)", with what to do about it where
// that is clear.
#include <string>

#include "platform/error_text.h"
#include "platform/run_error.h"

namespace app {

std::string RunErrorLine(const std::string& program, platform::Tool tool,
                         const platform::RunError& error);
// For a run-time error that concerns no file (an internal error).
std::string RunErrorLine(const std::string& program, platform::Tool tool, int code);

}  // namespace app
