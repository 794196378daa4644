#pragma once
// The dump's promise in one call, for tests and generated programs alike: compile a source,
// dump its image, compile the dump, and get the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace stick {

// Compiles `sourceName` in `dir` with CV.CFG's defaults, dumps the image, writes the dump
// beside it as ROUNDTRIP.K7R and compiles that. Empty when the dump exits clean and gives the
// image byte for byte; otherwise what went wrong (a compile error of the source is told too).
std::string StickDumpRoundTrip(const std::string& dir, const std::string& sourceName);
// The same for an image already compiled: dumps it, compiles the dump as ROUNDTRIP.K7R in `dir`.
std::string StickImageRoundTrip(const std::string& dir, const std::vector<std::uint8_t>& image);

}  // namespace stick
