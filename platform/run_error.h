#pragma once
// File and run-time errors end a run with a DOS run-time error code. They travel to main()
// as one exception type with the file they concern; main records the text, tells the user
// once the terminal is back, and exits with the code.
#include <stdexcept>
#include <string>

namespace platform {

class RunError : public std::runtime_error {
 public:
  // `file`: the file the error concerns, as the tool found or named it; empty when none does.
  // `cause`: what the system said, in a few words for the user ("No such file", "is a
  // symbolic link"); the DOS code alone often cannot tell a missing file from a planted link.
  RunError(int code, const std::string& detail, std::string file = {}, std::string cause = {});
  int Code() const { return code_; }
  const std::string& File() const { return file_; }
  const std::string& Cause() const { return cause_; }

 private:
  int code_;
  std::string file_;
  std::string cause_;
};

// The DOS error codes the run-error handler knows, for the system errors a file operation
// can meet on Linux.
int DosCodeFromErrno(int err, bool writing);

// The few words that tell the user what errno `err` means for a file ("No such file", "name
// too long"); `writing`: the file was being created.
std::string FileErrorCause(int err, bool writing);

// Throws RunError for errno `err` about `file`, with `what` naming the operation for
// diagnostics.
[[noreturn]] void ThrowFileError(int err, const std::string& what, const std::string& file,
                                 bool writing = false);

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyFiles = 4;
inline constexpr int kAccessDenied = 5;
// DOS's "lock violation": another run holds the record file it is updating.
inline constexpr int kLockViolation = 33;
inline constexpr int kDiskRead = 100;
inline constexpr int kDiskWrite = 101;
inline constexpr int kInvalidNumber = 106;
inline constexpr int kWriteProtected = 150;
inline constexpr int kHardwareFailure = 162;
inline constexpr int kInternalError = 200;

// Causes the tools name themselves, where no errno says it.
inline constexpr const char* kNotRegularCause = "is not a regular file";
inline constexpr const char* kDirectoryCause = "is a directory";

}  // namespace platform
