#pragma once
// --listing: one line per statement with where it stands, its text, the bytes it added to the
// running estimate and the estimate against the memory's limit; then the summary line's figure
// and the image's real size with its check byte.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "lang/statement_record.h"

namespace app {

struct ListingTotals {
  std::string summary;  // the line --compile prints
  std::size_t imageBytes = 0;
  std::uint8_t checkByte = 0;
};

class Listing {
 public:
  // `sourceName`: the DOS name the compile was given; its lines give the statements' text.
  // `limit`: what the estimate is measured against (1000; 128 or 256), and `offset` what the
  // figures stand above the compiler's estimate (0; 3), so the last one is the summary's.
  Listing(std::string sourceName, int limit, int offset = 0);
  void Add(const lang::StatementRecord& r) { records_.push_back(r); }
  // Without totals (the compile failed) the listing ends at the last statement compiled.
  void Write(std::ostream& out, const ListingTotals* totals) const;

 private:
  std::string sourceName_;
  int limit_;
  int offset_;
  std::vector<std::string> lines_;
  std::vector<lang::StatementRecord> records_;
};

}  // namespace app
