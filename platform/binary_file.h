#pragma once
// A memory image written out as a file of its own.
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Creates or truncates `path` and writes `bytes` whole. Every failure (create, a short or
// failed write, close) throws RunError with its DOS code; a missing directory is path not
// found (3), a full disk a disk write error.
void WriteBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace platform
