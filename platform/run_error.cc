/*
 * Turns an errno into the two things a RunError carries for the user: a DOS code and a few words
 * of cause. ThrowFileError looks up both with the same `writing` flag and throws them together
 * with the file's name.
 */
#include "platform/run_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

RunError::RunError(int code, const std::string& detail, std::string file, std::string cause)
    : std::runtime_error(detail), code_(code), file_(std::move(file)), cause_(std::move(cause)) {}

int DosCodeFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case EROFS:
      return kWriteProtected;
    // Several causes share one code here; FileErrorCause keeps them apart, so a full disk and an
    // exceeded quota both give 101 but read differently.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWrite;
    case EIO:
      // EIO does not say which way the data went, so the caller's flag chooses between 101 and
      // 100.
      return writing ? kDiskWrite : kDiskRead;
    default:
      return writing ? kDiskWrite : kDiskRead;
  }
}

std::string FileErrorCause(int err, bool writing) {
  switch (err) {
    case ENOENT:
      // Creating a file misses only its directory.
      return writing ? "No such directory" : "No such file";
    case ENOTDIR:
      return "a part of the path is not a directory";
    case ELOOP:
      // Every open that could meet a link refuses to follow it.
      return "is a symbolic link";
    case ENAMETOOLONG:
      return "name too long";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return kDirectoryCause;
    case EROFS:
      return "read-only file system";
    case ENOSPC:
      return "no space left on the device";
    case EDQUOT:
      return "disk quota exceeded";
    case EFBIG:
      return "file too large";
    case EIO:
      return "input/output error";
    default:
      // An errno without words of its own gets the C library's text.
      return std::strerror(err);
  }
}

void ThrowFileError(int err, const std::string& what, const std::string& file, bool writing) {
  throw RunError(DosCodeFromErrno(err, writing), what, file, FileErrorCause(err, writing));
}

}  // namespace platform
