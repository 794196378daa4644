#include "platform/run_error.h"

#include <cerrno>
#include <utility>

namespace platform {

RunError::RunError(int code, const std::string& detail, std::string file)
    : std::runtime_error(detail), code_(code), file_(std::move(file)) {}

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
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWrite;
    case EIO:
      return writing ? kDiskWrite : kDiskRead;
    default:
      return writing ? kDiskWrite : kDiskRead;
  }
}

void ThrowFileError(int err, const std::string& what, const std::string& file, bool writing) {
  throw RunError(DosCodeFromErrno(err, writing), what, file);
}

}  // namespace platform
