#pragma once
// Every file the tools write (images, listings, traces, records) goes through here: it is
// written to a new file of its own beside the target (created exclusively, never through a
// link) and renamed over the target once whole. A full disk or a killed run never leaves the
// target half-written, and the target itself is never opened, so a device, FIFO or directory
// under its name is refused instead of being replaced or blocked on. "/dev/null" and
// "/dev/stdout" are the two exceptions, written as they are: "throw it away" and "pipe it on".
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace platform {

// Why `path` cannot be replaced by an output: kDirectoryCause or kNotRegularCause for an
// existing entry of another kind (a link is judged by what it points to); empty when it can.
std::string OutputTargetFault(const std::string& path);

class OutputFile {
 public:
  // Creates the new file beside `path`. Throws RunError: access denied (5) for a target that is
  // not a regular file, path not found (3) when the directory is not there, or the DOS code of
  // the failure. `sync`: flush to the disk before the rename, as records are.
  explicit OutputFile(std::string path, bool sync = true);
  // Unless committed: the new file is removed and the target stays as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Kept in memory until Commit, or until enough has gathered to be worth a write.
  void Write(std::string_view bytes);
  void Write(std::span<const std::uint8_t> bytes);
  // Writes what is held and renames the file over the target. Later writes go on in the target
  // itself and are out at the next Commit: a trace that goes on after a transfer.
  void Commit();
  const std::string& Path() const { return path_; }

 private:
  enum class Kind { Beside, Null, Stdout };
  void Flush();
  [[noreturn]] void Fail(int err, const std::string& what);

  std::string path_;
  std::string temp_;
  Kind kind_ = Kind::Beside;
  bool sync_;
  UniqueFd fd_;
  bool committed_ = false;
  std::string held_;
};

// One output written whole: OutputFile, Write, Commit.
void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Removes the new files OutputFile left beside `target` (in `dir`) when a run was killed while
// writing it, once they are older than `maxAgeSeconds` (a run still writing one is younger).
// Call it only while holding what keeps other runs from writing `target`.
void RemoveStaleNewFiles(const std::string& dir, const std::string& target, std::time_t now,
                         int maxAgeSeconds = 60);

}  // namespace platform
