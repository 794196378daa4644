#include "platform/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/run_error.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

constexpr const char* kNullDevice = "/dev/null";
constexpr const char* kStdoutDevice = "/dev/stdout";
constexpr std::size_t kSuffixLength = 8;
constexpr char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kNewEnding = ".new";
// Enough of a trace gathered to be worth one write.
constexpr std::size_t kHoldAtMost = 64 * 1024;

// A suffix nobody can guess in advance; the exclusive create below is what makes it safe, the
// randomness only keeps two runs from trying the same name over and over.
std::string RandomSuffix() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    bits = static_cast<std::uint64_t>(ts.tv_nsec) ^ static_cast<std::uint64_t>(ts.tv_sec) << 30 ^
           static_cast<std::uint64_t>(::getpid()) << 20;
  }
  std::string s;
  for (std::size_t i = 0; i < kSuffixLength; ++i, bits /= 62) s += kSuffixChars[bits % 62];
  return s;
}

// A new file beside `path` that no other run and no planted link can share: created
// exclusively, never through a symbolic link, under a name of its own for this write.
UniqueFd CreateBeside(const std::string& path, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path + "." + RandomSuffix() + std::string(kNewEnding);
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd) return fd;
    if (errno == EEXIST) continue;
    // Creating a file can only miss its directory: DOS's "path not found".
    const int e = errno;
    if (e == ENOENT) throw RunError(kPathNotFound, "create " + temp, path, FileErrorCause(e, true));
    // A name at the limit is too long only once the suffix is added: it is the name's fault.
    ThrowFileError(e, "create " + temp, path, true);
  }
  ThrowFileError(EEXIST, "create beside " + path, path, true);
}

bool IsSuffixChar(char c) { return std::strchr(kSuffixChars, c) != nullptr && c != '\0'; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string OutputTargetFault(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};  // not there, or a dangling link: replaced
  if (S_ISREG(st.st_mode)) return {};
  return S_ISDIR(st.st_mode) ? kDirectoryCause : kNotRegularCause;
}

OutputFile::OutputFile(std::string path, bool sync) : path_(std::move(path)), sync_(sync) {
  if (path_ == kNullDevice) {
    kind_ = Kind::Null;
    return;
  }
  if (path_ == kStdoutDevice) {
    kind_ = Kind::Stdout;
    return;
  }
  if (const std::string fault = OutputTargetFault(path_); !fault.empty())
    throw RunError(kAccessDenied, "replace " + path_ + ": " + fault, path_, fault);
  fd_ = CreateBeside(path_, temp_);
}

OutputFile::~OutputFile() {
  fd_.Reset();
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void OutputFile::Fail(int err, const std::string& what) {
  fd_.Reset();
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  held_.clear();
  ThrowFileError(err, what + " " + path_, path_, true);
}

void OutputFile::Write(std::string_view bytes) {
  if (kind_ == Kind::Null) return;
  held_.append(bytes);
  if (held_.size() >= kHoldAtMost) Flush();
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void OutputFile::Flush() {
  if (kind_ == Kind::Stdout) {
    // Through stdio, so it lands in order with what the program printed before it.
    if (!held_.empty() && std::fwrite(held_.data(), 1, held_.size(), stdout) != held_.size())
      Fail(errno ? errno : EIO, "write");
    held_.clear();
    if (std::fflush(stdout) != 0) Fail(errno ? errno : EIO, "write");
    return;
  }
  if (!fd_) return;
  std::size_t done = 0;
  while (done < held_.size()) {
    const ssize_t n = ::write(fd_.Get(), held_.data() + done, held_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : ENOSPC, "write");
    done += static_cast<std::size_t>(n);
  }
  held_.clear();
}

void OutputFile::Commit() {
  if (kind_ == Kind::Null) return;
  Flush();
  if (kind_ == Kind::Stdout || !fd_) return;
  if (sync_ && ::fsync(fd_.Get()) != 0) Fail(errno, "flush");
  if (committed_) return;
  if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail(errno, "rename");
  committed_ = true;
}

void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  OutputFile out(path);
  out.Write(bytes);
  out.Commit();
}

void RemoveStaleNewFiles(const std::string& dir, const std::string& target, std::time_t now,
                         int maxAgeSeconds) {
  const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return;
  const std::size_t length = target.size() + 1 + kSuffixLength + kNewEnding.size();
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view name = e->d_name;
    // TARGET.XXXXXXXX.new, the target in whatever case the record has on disk.
    if (name.size() != length || !SameLetters(name.substr(0, target.size()), target)) continue;
    const std::string_view suffix = name.substr(target.size() + 1, kSuffixLength);
    if (name[target.size()] != '.' || name.substr(length - kNewEnding.size()) != kNewEnding)
      continue;
    bool ours = true;
    for (char c : suffix) ours = ours && IsSuffixChar(c);
    if (!ours) continue;
    const std::string full = dir + "/" + std::string(name);
    struct stat st {};
    // Only what a run of ours could have left: a plain file, never a link planted there.
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime < maxAgeSeconds) continue;
    ::unlink(full.c_str());
  }
}

}  // namespace platform
