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

// A name as DOS's splitter cuts it (the name first to 79 characters): the directory with its
// separator ("\\", "/" or a drive's ":"), the base name and the extension with its dot.
struct DosNameParts {
  std::string dir;   // at most 67 characters
  std::string base;  // at most 8
  std::string ext;   // at most 4
};
DosNameParts SplitDosName(const std::string& name);

// A source name from the command line as both tools take it: upper-cased, cut at 255
// characters, with `extension` (".K7R", ".ADV") when the file's name (after the last "\\", "/"
// or ":") has no dot. Empty stays empty.
std::string DosSourceName(const std::string& param, const char* extension);

}  // namespace platform
