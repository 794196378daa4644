#pragma once
// What the k7rload command line asks for: the source name and the two options.
#include <string>
#include <vector>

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

// `params`: the DOS parameters, FILE first.
RunOptions ParseRunOptions(const std::vector<std::string>& params);

}  // namespace stick
