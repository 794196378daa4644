#pragma once
// The files a command line asks the tool to write, looked at before anything is written or
// sent: none may be a directory, a device, a FIFO or a socket (only /dev/null and /dev/stdout
// are written as they are), and none may be a file the run reads: the source, a macro file
// beside it, CV.CFG or a record file (or its lock). Such a file is the same one when it is the
// same inode (a hard or symbolic link included) or has the same name in the same directory,
// letters in any case, as the tools find names without regard to case.
#include <optional>
#include <string>

#include "app/tool_settings.h"
#include "platform/error_text.h"

namespace app {

struct OutputRefusal {
  std::string line;  // for stderr
  int status;        // 2 for an output the command line may not name; the DOS code of a
                     // directory that is not there
};

// `dir`: where the run's files are (the current directory in a real run).
std::optional<OutputRefusal> CheckOutputs(const std::string& program, platform::Tool tool,
                                          const ToolSettings& settings,
                                          const std::string& dir = ".");

}  // namespace app
