#pragma once
// The dump's promise in one call, for tests and generated programs alike: compile a source,
// dump its image, compile the dump, and get the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace throttle {

// Compiles `sourceName` in `dir` for the throttle whose last image index is `imageLast` (124
// or 252), dumps the image, writes the dump beside it as ROUNDTRIP.ADV and compiles that. Empty
// when the dump exits clean and gives the image byte for byte; otherwise what went wrong (a compile
// error of the source is told too).
std::string ThrottleDumpRoundTrip(const std::string& dir, const std::string& sourceName,
                                  int imageLast);
// The same for the bytes a download of such an image sends: dumps them, compiles the dump as
// ROUNDTRIP.ADV in `dir`.
std::string ThrottleImageRoundTrip(const std::string& dir, const std::vector<std::uint8_t>& image,
                                   int imageLast);

}  // namespace throttle
