#pragma once
// DOS names on a case-sensitive file system. DOS upper-cases names; the files on disk may be
// in any case. A name is found by matching each path component without regard to case, with
// "\" and "/" both accepted as separators. Relative names are taken from `base`.
#include <optional>
#include <string>

namespace platform {

// The existing path on disk for `dosName`, or nothing when some component has no match.
std::optional<std::string> FindDosPath(const std::string& dosName, const std::string& base = ".");

// The path to create or replace for `dosName`: the existing entry when there is one (so an
// existing k7rload.dat is the one replaced), otherwise the name's last component as given,
// inside its directory found without regard to case.
std::string PathForWrite(const std::string& dosName, const std::string& base = ".");

// A directory search with every attribute allowed: true for any entry, a directory included,
// and also for a dangling link (the entry is there; opening it then fails).
bool FileExists(const std::string& dosName, const std::string& base = ".");

}  // namespace platform
