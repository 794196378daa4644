#pragma once
// PROGRAM --check [FILE]: every LED path this machine offers, one line each, with whether this
// user may use it and, if not, what to do about it; which one a run without --link would take;
// and, when FILE compiled, how long its download would take on each. Nothing is drawn and no
// LED is written.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

#include "link/link_probe.h"

namespace app {

struct DoctorInput {
  ledlink::ProbeEnv env;
  std::string fileName;                   // as the compile named it, for the time column
  std::optional<std::size_t> imageBytes;  // what a download of FILE sends after the start byte
  int ledDelayMs = 0;                     // DLDELAY from CV.CFG
};

// "about 0.7 s", "about 33 s", "about 4 min 21 s".
std::string DurationText(std::int64_t ms);

// The exit status: 0 when a run without --link would find a usable path, 1 when none.
int RunDoctor(const DoctorInput& in, std::ostream& out);

}  // namespace app
