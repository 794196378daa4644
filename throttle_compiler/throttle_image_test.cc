/*
 * Compiles short throttle programs and checks the images by byte, by row, or by size and error
 * text. The expected sizes rest on one sum: check byte, mode byte, eight group ends, one code per
 * distinct key in a modifier group, the control rows, then a single zero or the THR and MT rows.
 * The memory tests build programs that end exactly on the last byte, where one more item must
 * fail.
 */
#include "throttle_compiler/throttle_image.h"

#include <gtest/gtest.h>

#include <numeric>

#include "throttle_compiler/compiler_test_support.h"

namespace throttle_compiler {
namespace {

using testing::Compile;
using testing::CompileOptions;

// 125 is the small memory, indexes 0 to 124; bytes past the program must be zero.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> bytes, std::size_t size = 125) {
  bytes.resize(size, 0);
  return bytes;
}

// 49 different keys, twenty words to a line.
std::string FortyNineKeys() {
  // 26 letters, 10 digits, 12 function keys and ESC make 49. Line breaks follow words 20 and 40,
  // so the last nine share a line with whatever the caller appends; the error lines expected below
  // depend on that.
  std::vector<std::string> words;
  for (char c = 'a'; c <= 'z'; ++c) words.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) words.emplace_back(1, c);
  for (int f = 1; f <= 12; ++f) words.push_back("F" + std::to_string(f));
  words.push_back("ESC");
  std::string s;
  for (std::size_t i = 0; i < words.size(); ++i) s += words[i] + (i % 20 == 19 ? "\n" : " ");
  return s;
}

std::string Repeat(const std::string& text, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text;
  return s;
}

TEST(ThrottleImage, GameTypeZeroAlone) {
  const auto r = Compile("GAME 0 20\nEOF\n");
  ASSERT_FALSE(r.error) << r.text;
  // Check byte, mode, 8 group ends, 16 one-byte rows and the closing zero make 27. With no keys
  // every group end is 8, so the check byte is 4 + 8 * 8 + 16 = 84, or 0x54.
  EXPECT_EQ(r.fillIndex, 27);
  EXPECT_EQ(r.image, Padded({0x54, 0x04, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                             0x08, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
                             0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00}));
}

TEST(ThrottleImage, GameTypeOneWithAButtonAndTheThrottle) {
  const auto r = Compile("GAME 1 20\r\nBTN W1 a\r\nTHR 2 3 b c d e f g\r\nEOF\r\n");
  ASSERT_FALSE(r.error) << r.text;
  // 10 leading bytes, 7 codes, 16 for the control rows, 9 for THR and 2 for MT make 44. Key a has
  // offset 8, so b to g appear as 9 to 14 in the THR row.
  EXPECT_EQ(r.fillIndex, 44);
  EXPECT_EQ(r.byteEstimate, 44);
  EXPECT_EQ(r.image, Padded({0x86, 0x04, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x1C,
                             0x32, 0x21, 0x23, 0x24, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01,
                             0x01, 0x01, 0x01, 0x01, 0x08, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
                             0x04, 0x02, 0x03, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xC8, 0xC8}));
}

TEST(ThrottleImage, HmRowComesFirstWhenProgrammed) {
  const auto r = Compile("BTN HM a\nBTN HU b");
  ASSERT_FALSE(r.error) << r.text;
  // Two codes and the two bytes of the HM row, 0x06 and 0x08, take the 27 bytes of an empty
  // program to 31.
  EXPECT_EQ(r.fillIndex, 31);
  EXPECT_EQ(r.image, Padded({0xC8, 0x04, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x1C,
                             0x32, 0x06, 0x08, 0x09, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
                             0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00}));
}

TEST(ThrottleImage, CodesStandInOrderOfFirstUse) {
  const auto r = Compile("BTN W2 b\nBTN W1 a b\nBTN W3 SHF b");
  ASSERT_TRUE(r.read.layout) << r.text << r.read.error;
  // b is met first and gets offset 8, then a gets 9. SHF b needs its own code in group 1, which
  // starts at 10. In row 11, 0x49 is offset 9 with flag 0x40, as another item follows.
  EXPECT_EQ(r.layout().groupCodes[0], (std::vector<std::uint8_t>{0x32, 0x1C}));
  EXPECT_EQ(r.layout().groupCodes[1], (std::vector<std::uint8_t>{0x32}));
  EXPECT_EQ(r.layout().Row(12)->bytes, (std::vector<std::uint8_t>{0x08}));
  EXPECT_EQ(r.layout().Row(11)->bytes, (std::vector<std::uint8_t>{0x49, 0x08}));
  EXPECT_EQ(r.layout().Row(13)->bytes, (std::vector<std::uint8_t>{0x0A}));
}

TEST(ThrottleImage, TheMtRow) {
  struct Case {
    const char* mt;
    std::vector<std::uint8_t> row;
  };
  // THR uses a..f first, so the MT keys g, h, i are 14, 15, 16.
  const Case cases[] = {
      {"", {0xC8, 0xC8}},
      {"BTN MT g h", {0x4E, 0x8F, 0xC8}},
      {"BTN MT g", {0x8E, 0xC8}},
      {"BTN MT g /R h", {0x8E, 0x0F}},
      {"BTN MT /N g /R h i", {0x47, 0x8E, 0x4F, 0x10}},
  };
  // Without an MT statement the row is two 0xC8 markers. `g h` becomes 14 | 0x40, 15 | 0x80 and
  // one added 0xC8; where /R supplies a second string nothing is added, and g takes 0x80.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mt);
    const auto r = Compile(std::string("GAME 2 20\nTHR 4 2 a b c d e f\n") + c.mt);
    ASSERT_TRUE(r.read.layout) << r.text << r.read.error;
    EXPECT_EQ(r.layout().mtRow.bytes, c.row);
    EXPECT_EQ(r.layout().used, r.fillIndex);
    EXPECT_EQ(r.byteEstimate, r.fillIndex) << "the estimate counts every byte of a THR image";
  }
}

TEST(ThrottleImage, GameTypeOneOrTwoNeedsTheThrottle) {
  // A missing THR shows only in BuildThrottleImage, after the statement loop has succeeded. An MT
  // statement does not stand in for it.
  EXPECT_EQ(Compile("GAME 1 20\nEOF").text, "ERROR: No THR Statement Found");
  EXPECT_EQ(Compile("GAME 2 20\nBTN MT a").text, "ERROR: No THR Statement Found");
}

TEST(ThrottleImage, OneHundredTwentyFiveBytesFitTheSmallThrottle) {
  // 27 bytes of game type 0, 49 codes, 49 more items than the placeholder of W1.
  const std::string fits = "GAME 0 20\nBTN W1 " + FortyNineKeys() + " a\nEOF";
  const auto r = Compile(fits);
  ASSERT_FALSE(r.error) << r.text;
  EXPECT_EQ(r.fillIndex, 125);
  EXPECT_EQ(r.image[124], 0x00);
  EXPECT_EQ(r.image[0], std::accumulate(r.image.begin() + 1, r.image.end(), 0) & 0xFF);

  const std::string oneMore = "GAME 0 20\nBTN W1 " + FortyNineKeys() + " a a\nEOF";
  EXPECT_EQ(Compile(oneMore).text, "ERROR: Out of Memory at Line 4");
  // Later lines add more, but the line where the estimate first passed the memory is named.
  EXPECT_EQ(Compile(oneMore + "\nBTN W2 a b c\nBTN W3 d e").text, "ERROR: Out of Memory at Line 4");
}

TEST(ThrottleImage, TheLargeThrottleTakesTwoHundredFiftyThreeBytes) {
  // 27 + 49 codes + 128 more items in W1 + 49 more in W2: 253 bytes.
  const std::string fits =
      "BTN W1 " + FortyNineKeys() + Repeat("a\n", 80) + "BTN W2 " + Repeat("a\n", 50);
  CompileOptions large;
  large.throttleImageLast = 252;
  const auto r = Compile(fits, large);
  ASSERT_FALSE(r.error) << r.text;
  EXPECT_EQ(r.fillIndex, 253);
  ASSERT_EQ(r.image.size(), 253u);
  EXPECT_EQ(r.image[0], std::accumulate(r.image.begin() + 1, r.image.end(), 0) & 0xFF);
  ASSERT_TRUE(r.read.layout) << r.read.error;
  EXPECT_EQ(r.layout().Row(12)->bytes.size(), 50u);

  EXPECT_EQ(Compile(fits + "a", large).text, "ERROR: Out of Memory at Line 133");
  EXPECT_EQ(Compile(fits).text, "ERROR: Out of Memory at Line 4");
}

// With a throttle, the image's last byte is the MT row's 0xC8, not a padding zero: a check
// byte that left it out would differ.
TEST(ThrottleImage, TheCheckByteCoversTheLastByteOfAFullImage) {
  struct Case {
    std::string source;
    int last;
  };
  // The first source fills 10 + 7 codes + 15 unprogrammed rows + 82 items + 9 for THR + 2 for MT =
  // 125 bytes; the second, 10 + 3 + 14 + 219 + 5 + 2 = 253.
  const Case cases[] = {
      {"GAME 1 20\nBTN W1 " + Repeat("a ", 82) + "\nTHR 2 3 b c d e f g\nEOF", 124},
      {"GAME 2 20\nBTN W1 " + Repeat("a ", 100) + "\nBTN W2 " + Repeat("a ", 119) +
           "\nTHR 1 1 b c\nEOF",
       252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    CompileOptions o;
    o.throttleImageLast = c.last;
    const auto r = Compile(c.source, o);
    ASSERT_FALSE(r.error) << r.text;
    EXPECT_EQ(r.fillIndex, c.last + 1) << "the image fills the memory";
    ASSERT_EQ(r.image.size(), static_cast<std::size_t>(c.last + 1));
    EXPECT_EQ(r.image.back(), 0xC8);
    EXPECT_EQ(r.image[0], std::accumulate(r.image.begin() + 1, r.image.end(), 0) & 0xFF);
  }
}

TEST(ThrottleImage, EveryCompiledImageReadsBackWithItsOwnLayout) {
  // Sources mixing all the forms; the reader must find the rows the compiler laid out.
  const char* sources[] = {
      "GAME 1 60\nBTN HM a\nBTN HU /T b /T c\nBTN UP d\nBTN DN e f\nRKR REV /A g\n"
      "BTN MB /U h /M i /D j\nBTN SU k /R l\nTHR 2 3 m n o p q r\nBTN MT s /R t",
      "GAME 2 200\nBTN W4 CTL a\nBTN W5 ALT a\nBTN W6 SHF ALT CTL a\nTHR 10 2 "
      "a b c d e f g h i j k l\nBTN HD /N z",
      "BTN HR /U /T a /R b /T c /M d /D /T e /T f /R g\nBTN UB /A x",
  };
  // Equal `used` and fillIndex mean the reader ended where the compiler did. The last source has
  // no GAME statement.
  for (const char* s : sources) {
    SCOPED_TRACE(s);
    const auto r = Compile(s);
    ASSERT_FALSE(r.error) << r.text;
    ASSERT_TRUE(r.read.layout) << r.read.error;
    EXPECT_TRUE(r.layout().checkByteMatches);
    EXPECT_EQ(r.layout().used, r.fillIndex);
  }
}

}  // namespace
}  // namespace throttle_compiler
