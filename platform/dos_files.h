#pragma once
// Text files the DOS way: lines of at most 255 characters (the rest of a longer line is read
// and dropped), CR LF written; CR LF, LF or a CR alone read. Only regular files are read: a
// device or a FIFO is refused as access denied (5), like a directory. Every failure throws
// RunError with its DOS code; every read loop checks for a pending signal.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_scan.h"
#include "platform/read_interrupt.h"
#include "platform/unique_fd.h"

namespace platform {

// The packed DOS date and time of `t` in local time: date in the high 16 bits (years since
// 1980 << 9 | month << 5 | day), time in the low 16 (hours << 11 | minutes << 5 | seconds / 2).
// Times before 1980 or after 2107 are clamped to the nearest stamp DOS can hold.
std::uint32_t PackDosStamp(std::time_t t);

// Opens `path`, takes the stamp of its modification time, closes it.
std::uint32_t DosStampOf(const std::string& path);

// Reads a text file one line at a time, in blocks: a byte at a time through stdio cost more
// than everything else a compiler does with a line. Opening a directory, a dangling link or
// an unreadable file throws; so does a read error.
class TextFileReader {
 public:
  explicit TextFileReader(const std::string& path);
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // False at the end of the file; a last line without a line end still counts.
  bool ReadLine(std::string& line);
  // The same line without its copy: valid until the next read or AtEnd, and kLineSlack bytes
  // past its end may be read (whatever they hold), so a line can be searched in whole pieces.
  // In line: most lines end within the next kQuickLook characters of the block, which are
  // looked at in one go, without the call and the loop over pieces of the whole reading.
  bool ReadLineView(std::string_view& line) {
    CheckReadInterrupt();
    if (len_ - pos_ > kQuickLook && !pendingLf_) {
      const char* const from = block_.get() + pos_;
      if (const std::uint64_t ends = LineEndsIn64(from); ends != 0) {
        const std::size_t n = static_cast<std::size_t>(std::countr_zero(ends));
        line = std::string_view(from, n);  // shorter than kQuickLook: nothing to cut
        // CR LF, and a CR alone as old editors wrote it, both end the line; the character
        // after the end is still in the block.
        pos_ += n + 1 + static_cast<std::size_t>(from[n] == '\r' && from[n + 1] == '\n');
        return true;
      }
    }
    return ReadLineViewFully(line);
  }
  static constexpr std::size_t kLineSlack = 32;  // at least platform::kScanSlack
  bool AtEnd();
  void Close();

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kQuickLook = 64;
  // ReadLineView for any line.
  bool ReadLineViewFully(std::string_view& line);
  // Refills the block; false at the end of the file, which stays the end from then on.
  bool Fill();
  // A line that runs past the block's end or the distance between two looks for a signal,
  // gathered in carry_.
  std::string_view ReadLongLine();
  void TakePendingLf() {
    if (pendingLf_) TakePendingLfNow();
  }
  void TakePendingLfNow();
  std::string path_;
  UniqueFd fd_;
  std::unique_ptr<char[]> block_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool eof_ = false;
  // A CR ended the last line at the block's end: an LF starting the next block belongs to it.
  // Looked at on the next read, so the line handed out stays where it was.
  bool pendingLf_ = false;
  std::unique_ptr<char[]> carry_;
};

std::vector<std::string> ReadTextLines(const std::string& path);

// The start of a binary file: its first `most` bytes and its whole length. Only a regular file
// is read, as text files are, and never more of it than asked: a sparse file of gigabytes
// costs what `most` costs.
struct BinaryFileHead {
  std::vector<std::uint8_t> bytes;
  std::uint64_t size = 0;
};
BinaryFileHead ReadBinaryFileHead(const std::string& path, std::size_t most);

// Replaces `path` with `lines`, each ended by CR LF, atomically: the text is written to a new
// file of its own beside it (created exclusively, never through a link), flushed to disk and
// renamed over the old one, so a failed or interrupted write leaves the old file whole and no
// file of its own behind. A line holding a CR or LF is refused before anything is written.
void ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines);

// A whole number read from a text line as Pascal's ReadLn did: blanks around it allowed,
// anything else is run-time error 106. Stamps are 32-bit unsigned, so the range is wide enough
// for every stamp and for a record written by a tool that kept them signed.
// False for a text that would not come back as one line: it holds a CR or an LF.
bool FitsOneRecordLine(const std::string& text);
// Refuses, as path not found (3), a name that a record could not hold as one line: DOS names
// never hold a line end, and a record holding one would break every later run.
void RequireOneRecordLine(const std::string& text);

// `file` names the file the line comes from, for the error.
std::int64_t ParseLineNumber(const std::string& line, const std::string& file = {});

}  // namespace platform
