// svqload --dump: a compiled program dumps as a program that compiles to the same bytes; the
// setup image and damaged images are told, field by field.
#include "throttle/image_dump.h"

#include <gtest/gtest.h>

#include <sstream>

#include "formats/check_byte.h"
#include "formats/setup_image.h"
#include "formats/throttle_layout.h"
#include "testing/scratch_dir.h"
#include "throttle/dump_round_trip.h"
#include "throttle_compiler/compile.h"

namespace throttle {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes CompileText(const test_support::ScratchDir& dir, const std::string& source,
                  int imageLast = formats::kThrottleImageLast128) {
  dir.Write("SRC.ADV", source);
  throttle_compiler::CompileInput in;
  in.sourceName = "SRC.ADV";
  in.baseDir = dir.path();
  in.throttleImageLast = imageLast;
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
  const auto r = throttle_compiler::Compile(in, reporter);
  if (!r.hasImage) return {};
  return {r.Sent().begin(), r.Sent().end()};
}

std::string Dump(const Bytes& image, std::string& verdict) {
  std::ostringstream out;
  verdict = DumpThrottleImage(image, std::nullopt, out);
  return out.str();
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

struct Finding {
  const char* source;
  const char* line;  // a line the dump must hold as it stands
};

const Finding kFindings[] = {
    {"BTN W1 a /R b", "BTN W1 a /R b"},  // 0xC8 there is a key before /R, not an empty MT
    {"GAME 1 20\nTHR 2 3 a b c d e f\nBTN MT c /R d", "BTN MT c /R d"},
    {"GAME 1 20\nTHR 2 3 a b c d e f\nBTN MT c d", "BTN MT c d"},
    {"GAME 1 20\nTHR 2 3 a b c d e f", "REM index 41: MT: C8 C8"},  // no MT statement
    {"GAME 2 100\nTHR 2 1 a /N b", "THR 2 1 a /N b"},
    {"GAME 0 100", "GAME 0 100"},
    {"BTN UP a", "BTN UP /N a"},
    {"BTN UP a /R b", "BTN UP /N a /R b"},
    {"BTN HM a b", "BTN HM a b"},
    {"BTN UB /A a", "BTN UB /A a"},
    {"RKR SD a", "BTN UB a"},
    {"BTN LB a\nBTN MB /A b", "BTN LB /A a"},  // one /A clears the bit for both
    {"BTN W1 /U a /M b /D c", "BTN W1 /U a /M b /D c"},
    {"BTN W1 /T a /R b /T SHF a", "BTN W1 /T a /R b /T SHF a"},
    {"BTN W1 CTL ALT DEL", "BTN W1 CTL ALT DEL"},
    // The key table holds b before a: W2, which used b first, goes before W1.
    {"BTN W2 b\nBTN W1 a b", "BTN W2 b"},
};

TEST(ThrottleDump, FindingsReadBackByteForByte) {
  for (const auto& f : kFindings) {
    SCOPED_TRACE(f.source);
    const test_support::ScratchDir dir("svq_dump");
    const Bytes image = CompileText(dir, f.source);
    ASSERT_EQ(image.size(), 125u);
    std::string verdict;
    const std::string text = Dump(image, verdict);
    EXPECT_EQ(verdict, "");
    EXPECT_TRUE(HasLine(text, f.line)) << text;
    EXPECT_EQ(ThrottleDumpRoundTrip(dir.path(), "SRC.ADV", formats::kThrottleImageLast128), "");
  }
}

TEST(ThrottleDump, TheOrderOfStatementsFollowsTheKeyTable) {
  const test_support::ScratchDir dir("svq_dump");
  std::string verdict;
  const std::string text = Dump(CompileText(dir, "BTN W2 b\nBTN W1 a b"), verdict);
  EXPECT_LT(text.find("\nBTN W2 b\n"), text.find("\nBTN W1 a b\n")) << text;
}

TEST(ThrottleDump, The256ByteThrottleSaysSo) {
  const test_support::ScratchDir dir("svq_dump");
  const Bytes image = CompileText(dir, "BTN W1 a", formats::kThrottleImageLast256);
  ASSERT_EQ(image.size(), 253u);
  std::string verdict;
  EXPECT_NE(Dump(image, verdict).find("svqload --compile FILE --memory 256"), std::string::npos);
  EXPECT_EQ(verdict, "");
  EXPECT_EQ(ThrottleDumpRoundTrip(dir.path(), "SRC.ADV", formats::kThrottleImageLast256), "");
  std::ostringstream out;
  EXPECT_NE(DumpThrottleImage(image, formats::kThrottleImageLast128, out).find("wrong length"),
            std::string::npos);
}

// The setup image's 47 codes are no keys of the throttle language: its rows read right, and
// those that use the codes are marked, the rest of the program still compiling.
TEST(ThrottleDump, TheSetupImageReadsRightAndNamesWhatNoSourceWrites) {
  formats::ThrottleImageBuffer buffer{};
  formats::BuildSetupImage(buffer);
  const Bytes image(buffer.begin(), buffer.begin() + 125);
  std::string verdict;
  const std::string text = Dump(image, verdict);
  EXPECT_NE(verdict.find("BTN UP: code 0xBC at offset 20 is no key of the language"),
            std::string::npos)
      << verdict;
  EXPECT_NE(text.find("REM index 76: W1: 47 C8 09\n"
                      "REM no source writes this: code 0xB0 at offset 8 is no key of the language"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("REM index 89: THR: 05 19 05"), std::string::npos) << text;
  EXPECT_NE(text.find("REM index 122: MT: 47 98 19\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("(empty)"), std::string::npos);
  EXPECT_TRUE(HasLine(text, "REM game type 2, written as 0 since THR below has no source"));
  // UP, W4, W6, W5, DN, W1, W2, W3, THR and MT.
  std::size_t marked = 0;
  for (auto at = text.find("no source writes this"); at != std::string::npos;
       at = text.find("no source writes this", at + 1))
    ++marked;
  EXPECT_EQ(marked, 10u) << text;
}

void Recheck(Bytes& b) { b[0] = formats::CheckByte(std::span<const std::uint8_t>(b).subspan(1)); }

struct Damage {
  const char* name;
  void (*apply)(Bytes&);
  const char* words;
  bool fixCheckByte;
};

// Index 10 holds b's code, 11 a's, 27 and 28 W1's row (48 09: b, then a and the row's end).
const Damage kDamages[] = {
    {"check byte", [](Bytes& b) { ++b[0]; }, "wrong check byte: byte 0 is", false},
    {"mode without rate bits", [](Bytes& b) { b[1] = 0x00; }, "rate bits 0", true},
    {"UB bit without UB", [](Bytes& b) { b[1] |= 0x02; }, "the UB bit without a UB row", true},
    {"group end", [](Bytes& b) { b[2] = 7; }, "group end below the one before", true},
    {"one byte short", [](Bytes& b) { b.pop_back(); }, "wrong length: 124 bytes", true},
    {"one byte long", [](Bytes& b) { b.push_back(0); }, "wrong length: 126 bytes", true},
    {"a byte after the image", [](Bytes& b) { b[100] = 1; }, "non-zero byte after the image", true},
    {"no key", [](Bytes& b) { b[10] = 0x02; }, "is no key of the language", true},
    {"key table order", [](Bytes& b) { b[27] = 0x49, b[28] = 0x08; },
     "no order of the statements uses the keys in the table's order", true},
};

TEST(ThrottleDump, DamagedImagesAreToldPlainly) {
  const test_support::ScratchDir dir("svq_dump");
  const Bytes good = CompileText(dir, "GAME 1 20\nBTN W1 b a\nBTN W2 a\nTHR 1 1 c d e f g h");
  ASSERT_EQ(good[10], 0x32);
  for (const auto& d : kDamages) {
    SCOPED_TRACE(d.name);
    Bytes bad = good;
    d.apply(bad);
    if (d.fixCheckByte) Recheck(bad);
    std::string verdict;
    const std::string text = Dump(bad, verdict);
    EXPECT_NE(verdict.find(d.words), std::string::npos) << verdict << "\n" << text;
  }
}

}  // namespace
}  // namespace throttle
