/*
 * Turns the statement records gathered during a compile into an aligned text listing. The
 * constructor reads the source's lines once; Write then pairs each record with its line by number
 * and prints records in the order they were added, with totals last.
 */
#include "app/listing.h"

#include <iomanip>
#include <ostream>

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "platform/shown_text.h"

namespace app {
namespace {

constexpr std::size_t kTextWidth = 44;

std::string Trimmed(std::string s) {
  const auto end = s.find_last_not_of(" \t\r\n");
  s.erase(end == std::string::npos ? 0 : end + 1);
  const auto start = s.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : s.substr(start);
}

// Zero counts as positive and gives "+0"; to_string brings the minus itself.
std::string Signed(int d) { return (d >= 0 ? "+" : "") + std::to_string(d); }

}  // namespace

Listing::Listing(std::string sourceName, int limit, int offset)
    : sourceName_(std::move(sourceName)), limit_(limit), offset_(offset) {
  // The compile has read the file already; a listing without texts is still a listing.
  try {
    if (const auto path = platform::FindDosPath(sourceName_))
      lines_ = platform::ReadTextLines(*path);
  } catch (const platform::RunError&) {
    lines_.clear();
  }
}

void Listing::Write(std::ostream& out, const ListingTotals* totals) const {
  for (const auto& r : records_) {
    std::string where, text;
    if (r.line > 0) {
      where = platform::ShownText(sourceName_) + ":" + std::to_string(r.line) + ":";
      // A line number beyond what was read, as when the source could not be read, leaves the text
      // empty.
      if (static_cast<std::size_t>(r.line) <= lines_.size())
        text = Trimmed(lines_[static_cast<std::size_t>(r.line - 1)]);
      // The end of the file ends the statements as EOF would, on the last line read.
      if (r.end && platform::UpperCase(text).rfind("EOF", 0) != 0) text = "(end of file)";
    } else {
      where = platform::ShownText(sourceName_) + ":";
      text = "(image layout)";
    }
    // Escaping comes before the width check because it lengthens the text: a control byte shown as
    // \x1b fills four columns. A text of 50 characters keeps 41 and gains "...".
    text = platform::ShownText(text);
    if (text.size() > kTextWidth) text = text.substr(0, kTextWidth - 3) + "...";
    // The 7 columns beyond the name hold two colons and up to five digits. The offset cancels out
    // of the difference, so only the running figure adds it: 13 to 15 with offset 3 prints +2 and
    // 18.
    out << std::left << std::setw(static_cast<int>(sourceName_.size()) + 7) << where << ' '
        << std::setw(static_cast<int>(kTextWidth)) << text << std::right << std::setw(6)
        << Signed(r.estimateAfter - r.estimateBefore) << std::setw(7) << r.estimateAfter + offset_
        << " of " << limit_ << '\n';
  }
  if (!totals) return;
  // The check byte is widened to int because a stream would print a uint8_t as a character. Base
  // and fill are put back for whatever is written next.
  out << "summary: " << totals->summary << '\n'
      << "image: " << totals->imageBytes << " bytes, check byte 0x" << std::hex << std::uppercase
      << std::setw(2) << std::setfill('0') << int{totals->checkByte} << std::dec
      << std::setfill(' ') << '\n';
}

}  // namespace app
