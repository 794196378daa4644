#pragma once
// What the k7rload command line asks for: the source name and the two options.
#include <string>

#include "platform/command_line.h"

namespace stick {

struct RunOptions {
  // Upper-cased parameter 1, ".K7R" appended when it holds no dot at all; empty when absent.
  std::string SourceName;
  bool QuietRun = false;
  // The stick transfer takes the BIOS path: "1" as parameter 2 or 3.
  bool UseBiosLeds = false;
  // The throttle setup transfer takes the BIOS path: any non-empty parameter 2.
  bool ThrottleUsesBiosLeds = false;
};

RunOptions ParseRunOptions(const platform::CommandLine& cl);

// SourceName cut the way the DOS name splitter cuts it, for the record question's name line.
struct SplitName {
  std::string dir;   // at most 67 characters, separator kept
  std::string name;  // at most 8
  std::string ext;   // at most 4, dot included
};

SplitName SplitSourceName(const std::string& sourceName);

}  // namespace stick
