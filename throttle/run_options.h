#pragma once
// What the svqload command line asks for: the source name and the one option.
#include <string>
#include <vector>

namespace throttle {

struct RunOptions {
  // Upper-cased parameter 1, ".ADV" appended when it holds no dot at all; ".ADV" alone when
  // absent (the run has reported the missing name by then).
  std::string SourceName;
  // Parameter 1 is absent or empty: the run reports that no file was given.
  bool NoSourceGiven = false;
  // The transfer takes the BIOS path: any non-empty parameter 2.
  bool UseBiosLeds = false;
};

// The upper-cased parameter, with ".ADV" when it has no dot at all.
std::string SourceNameFrom(const std::string& param);

// `params`: the DOS parameters, FILE first.
RunOptions ParseRunOptions(const std::vector<std::string>& params);

}  // namespace throttle
