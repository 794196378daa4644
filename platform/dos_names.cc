/*
 * Turns DOS-style names into paths on a case-sensitive disk, and cuts such names into parts. A
 * lookup splits the name into components, picks a starting directory, then matches one component
 * at a time, each match becoming the directory searched for the next. Lookups for reading, writing
 * and existence all share that walk, so they agree on which entry a name means. Splitting and
 * source naming work on the text alone and never touch the disk.
 */
#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/short_string.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Empty pieces are dropped, so "A\\\\B/" gives A and B. A leading separator leaves no trace here,
// which is why Root looks at the whole name again.
std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : name) {
    if (IsSeparator(c)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::string JoinPath(const std::string& dir, const std::string& leaf) {
  if (dir.empty()) return leaf;
  if (dir.back() == '/') return dir + leaf;
  return dir + "/" + leaf;
}

// lstat does not follow links, so a dangling link counts as an entry.
bool EntryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `want` without regard to case; an exact match wins,
// then the first in sorted order, so the choice does not depend on the directory's order.
std::optional<std::string> MatchInDir(const std::string& dir, const std::string& want) {
  if (want == "." || want == "..") return want;
  // c_str() would end at the NUL, and a shorter name could match by mistake.
  if (want.find('\0') != std::string::npos) return std::nullopt;
  if (EntryExists(JoinPath(dir, want))) return want;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  const std::string upper = UpperCase(want);
  std::vector<std::string> hits;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (UpperCase(n) == upper) hits.push_back(n);
  }
  ::closedir(d);
  if (hits.empty()) return std::nullopt;
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

std::string Root(const std::string& name, const std::string& base) {
  if (!name.empty() && IsSeparator(name.front())) return "/";
  return base;
}

}  // namespace

std::optional<std::string> FindDosPath(const std::string& dosName, const std::string& base) {
  const auto parts = Components(dosName);
  if (parts.empty()) return std::nullopt;
  std::string path = Root(dosName, base);
  for (const auto& part : parts) {
    // The choice for a component is final: if the next one is missing inside it, no other spelling
    // of the directory is tried.
    auto hit = MatchInDir(path, part);
    if (!hit) return std::nullopt;
    path = JoinPath(path, *hit);
  }
  return path;
}

std::string PathForWrite(const std::string& dosName, const std::string& base) {
  if (auto found = FindDosPath(dosName, base)) return *found;
  auto parts = Components(dosName);
  if (parts.empty()) return JoinPath(base, dosName);
  std::string leaf = parts.back();
  parts.pop_back();
  std::string path = Root(dosName, base);
  for (const auto& part : parts) {
    auto hit = MatchInDir(path, part);
    // A directory without a match keeps its given spelling; nothing is created here.
    path = JoinPath(path, hit ? *hit : part);
  }
  return JoinPath(path, leaf);
}

bool FileExists(const std::string& dosName, const std::string& base) {
  return FindDosPath(dosName, base).has_value();
}

DosNameParts SplitDosName(const std::string& name) {
  const std::string s = name.substr(0, 79);
  const auto sep = s.find_last_of("\\/:");
  const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  std::string rest = s.substr(nameStart);
  DosNameParts parts;
  parts.dir = s.substr(0, std::min<std::size_t>(nameStart, 67));
  // The last dot decides: "README.OLD.TEXT" gives the extension ".TEX" and the base "README.O".
  const auto dot = rest.rfind('.');
  if (dot != std::string::npos) {
    parts.ext = rest.substr(dot, 4);
    rest.resize(dot);
  }
  parts.base = rest.substr(0, 8);
  return parts;
}

std::string DosSourceName(const std::string& param, const char* extension) {
  std::string name = Short(UpperCase(param));
  // Only the file's own name counts: a dot in a directory ("../JET1", "/tmp/v1.2/JET1") is
  // no extension.
  const auto sep = name.find_last_of("\\/:");
  const std::size_t fileStart = sep == std::string::npos ? 0 : sep + 1;
  if (!name.empty() && name.find('.', fileStart) == std::string::npos) name = Join(name, extension);
  return name;
}

}  // namespace platform
