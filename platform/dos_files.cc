#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "platform/byte_scan.h"
#include "platform/output_file.h"
#include "platform/read_interrupt.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "platform/unique_fd.h"

namespace platform {

std::uint32_t PackDosStamp(std::time_t t) {
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return (1u << 5 | 1u) << 16;
  int year = tm.tm_year + 1900;
  if (year < 1980) return (1u << 5 | 1u) << 16;  // 1 January 1980, 00:00:00
  if (year > 2107) {
    // 31 December 2107, 23:59:58
    return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
  }
  std::uint32_t date = static_cast<std::uint32_t>(year - 1980) << 9 |
                       static_cast<std::uint32_t>(tm.tm_mon + 1) << 5 |
                       static_cast<std::uint32_t>(tm.tm_mday);
  std::uint32_t time = static_cast<std::uint32_t>(tm.tm_hour) << 11 |
                       static_cast<std::uint32_t>(tm.tm_min) << 5 |
                       static_cast<std::uint32_t>(tm.tm_sec / 2);
  return date << 16 | time;
}

namespace {

// Opens for reading and refuses anything that is not a regular file, as DOS would: a device
// or a FIFO would never end or never start. O_NONBLOCK keeps a FIFO without a writer from
// holding the open; it is cleared again once the file is known to be a plain file.
UniqueFd OpenForReading(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) ThrowFileError(errno, "open " + path, path);
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) ThrowFileError(errno, "stat " + path, path);
  if (!S_ISREG(st.st_mode)) {
    const char* cause = S_ISDIR(st.st_mode) ? kDirectoryCause : kNotRegularCause;
    throw RunError(kAccessDenied, "open " + path + ": " + cause, path, cause);
  }
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    ThrowFileError(errno, "open " + path, path);
  return fd;
}

// How many characters of one line are read between two looks for a pending signal.
constexpr std::size_t kCharsBetweenChecks = 4096;

}  // namespace

std::uint32_t DosStampOf(const std::string& path) {
  UniqueFd fd = OpenForReading(path);
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) ThrowFileError(errno, "stat " + path, path);
  if (const int e = fd.Close()) ThrowFileError(e, "close " + path, path);
  return PackDosStamp(st.st_mtime);
}

TextFileReader::TextFileReader(const std::string& path)
    : path_(path),
      fd_(OpenForReading(path)),
      // Not cleared as a whole: a short file would pay for 64 KiB it never fills. What is read
      // past a line's end is the slack Fill clears after what it read.
      block_(new char[kBlockSize + kLineSlack]),
      carry_(new char[kShortStringMax + kLineSlack]()) {}

bool TextFileReader::Fill() {
  if (eof_ || !fd_) return false;
  for (;;) {
    const ssize_t n = ::read(fd_.Get(), block_.get(), kBlockSize);
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      std::memset(block_.get() + len_, 0, kLineSlack);
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    ThrowFileError(errno ? errno : EIO, "read " + path_, path_);
  }
}

void TextFileReader::TakePendingLfNow() {
  pendingLf_ = false;
  if ((pos_ < len_ || Fill()) && block_[pos_] == '\n') ++pos_;
}

bool TextFileReader::AtEnd() {
  TakePendingLf();
  return pos_ == len_ && !Fill();
}

bool TextFileReader::ReadLine(std::string& line) {
  std::string_view view;
  const bool got = ReadLineView(view);
  line.assign(view);
  // The LF of a CR LF split by the block's end is taken with its line, as it always was.
  TakePendingLf();
  return got;
}

bool TextFileReader::ReadLineViewFully(std::string_view& line) {
  line = {};
  if (AtEnd()) return false;
  // Most lines lie within the block and are shorter than the distance between two looks for a
  // signal: found in one search and handed out where they are.
  const char* const from = block_.get() + pos_;
  const std::size_t most = std::min(len_ - pos_, kCharsBetweenChecks);
  const std::size_t n = FindLineEnd(from, most);
  if (n == most) {
    line = ReadLongLine();
    return true;
  }
  line = std::string_view(from, std::min(n, kShortStringMax));
  pos_ += n + 1;
  // CR LF, and a CR alone as old editors wrote it, both end the line.
  if (from[n] == '\r') {
    if (pos_ < len_) {
      if (block_[pos_] == '\n') ++pos_;
    } else {
      pendingLf_ = true;
    }
  }
  return true;
}

std::string_view TextFileReader::ReadLongLine() {
  std::size_t size = 0;
  std::size_t sinceCheck = 0;
  for (;;) {
    if (pos_ == len_ && !Fill()) break;
    // A run of the line's characters within the block, never past the next look for a signal.
    const char* const from = block_.get() + pos_;
    const std::size_t most = std::min(len_ - pos_, kCharsBetweenChecks - sinceCheck);
    const std::size_t n = FindLineEnd(from, most);
    // Only the first 255 characters are kept; the rest of a longer line is read and dropped.
    if (size < kShortStringMax) {
      const std::size_t kept = std::min(n, kShortStringMax - size);
      std::memcpy(carry_.get() + size, from, kept);
      size += kept;
    }
    pos_ += n;
    sinceCheck += n;
    if (n < most) {
      const char end = block_[pos_++];
      if (end == '\r') {
        if (pos_ < len_) {
          if (block_[pos_] == '\n') ++pos_;
        } else {
          pendingLf_ = true;
        }
      }
      break;
    }
    if (sinceCheck == kCharsBetweenChecks) {
      sinceCheck = 0;
      CheckReadInterrupt();
    }
  }
  return std::string_view(carry_.get(), size);
}

void TextFileReader::Close() {
  if (const int e = fd_.Close()) ThrowFileError(e, "close " + path_, path_);
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  TextFileReader r(path);
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLine(line)) lines.push_back(line);
  r.Close();
  return lines;
}

BinaryFileHead ReadBinaryFileHead(const std::string& path, std::size_t most) {
  const UniqueFd fd = OpenForReading(path);
  BinaryFileHead head;
  struct stat st {};
  if (::fstat(fd.Get(), &st) == 0) head.size = static_cast<std::uint64_t>(st.st_size);
  head.bytes.resize(most);
  std::size_t got = 0;
  while (got < most) {
    const ssize_t n = ::read(fd.Get(), head.bytes.data() + got, most - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, "read " + path, path);
    }
    got += static_cast<std::size_t>(n);
  }
  head.bytes.resize(got);
  // A file that grew or shrank while it was read: what was read is what it held.
  if (got < most || head.size < got) head.size = got;
  return head;
}

bool FitsOneRecordLine(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos;
}

void RequireOneRecordLine(const std::string& text) {
  if (!FitsOneRecordLine(text))
    throw RunError(kPathNotFound, "a line end in the name " + text, text);
}

void ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) {
    RequireOneRecordLine(l);
    text += l + "\r\n";
  }
  OutputFile out(path);
  out.Write(text);
  out.Commit();
}

std::int64_t ParseLineNumber(const std::string& line, const std::string& file) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  std::size_t digits = i;
  long long v = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    v = v * 10 + (line[i] - '0');
    if (v > 0xFFFFFFFFLL) throw RunError(kInvalidNumber, "number too large", file);
    ++i;
  }
  if (i == digits) throw RunError(kInvalidNumber, "not a number: " + line, file);
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i != line.size()) throw RunError(kInvalidNumber, "not a number: " + line, file);
  if (negative) v = -v;
  return v;
}

}  // namespace platform
