#include "app/listing.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testing/scratch_dir.h"

namespace app {
namespace {

std::string Written(const Listing& listing, const ListingTotals* totals) {
  std::ostringstream out;
  listing.Write(out, totals);
  return out.str();
}

// The last line of a file without a line end is a statement like any other, a statement that
// adds nothing says "+0", and the image builder's line closes the statements.
TEST(Listing, EveryStatementWithItsTextAndSignedBytes) {
  test_support::ScratchDir dir("listing_test");
  const std::string source = dir.Write("L.K7R", "BTN S1 a\r\n\r\n  BTN S2 \x1b]2;X\x07");
  Listing listing(source, 1000);
  listing.Add({1, 122, 123, false});
  listing.Add({3, 123, 125, false});
  listing.Add({3, 125, 125, true});
  listing.Add({0, 125, 127, false});
  const ListingTotals totals{"L.K7R Used 127 of 1024 Available Bytes", 101, 0x4A};
  const std::string name = source + ":";
  auto line = [&](const std::string& where, const std::string& text, const std::string& rest) {
    std::string l = where;
    l.resize(source.size() + 7, ' ');
    l += ' ' + text;
    l.resize(source.size() + 8 + 44, ' ');
    return l + rest + '\n';
  };
  EXPECT_EQ(Written(listing, &totals),
            line(name + "1:", "BTN S1 a", "    +1    123 of 1000") +
                line(name + "3:", "BTN S2 \\x1b]2;X\\x07", "    +2    125 of 1000") +
                line(name + "3:", "(end of file)", "    +0    125 of 1000") +
                line(name, "(image layout)", "    +2    127 of 1000") +
                "summary: L.K7R Used 127 of 1024 Available Bytes\n"
                "image: 101 bytes, check byte 0x4A\n");
}

// A compile that failed has no image: its listing ends at the statement that failed, with no
// summary or image line a reader could take for a result.
TEST(Listing, AFailedCompileEndsAtItsLastStatement) {
  test_support::ScratchDir dir("listing_test");
  const std::string source = dir.Write("BAD.ADV", "GAME 1 20\nBTN ZZ a\n");
  Listing listing(source, 128, 3);
  listing.Add({1, 13, 13, false});
  listing.Add({2, 13, 15, false});
  const std::string written = Written(listing, nullptr);
  EXPECT_NE(written.find("BTN ZZ a"), std::string::npos);
  const std::string last = "    +2     18 of 128\n";
  ASSERT_GT(written.size(), last.size());
  EXPECT_EQ(written.substr(written.size() - last.size()), last);
  EXPECT_EQ(written.find("summary:"), std::string::npos);
  EXPECT_EQ(written.find("image:"), std::string::npos);
}

}  // namespace
}  // namespace app
