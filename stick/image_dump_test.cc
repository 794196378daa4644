// k7rload --dump: a compiled program dumps as a program that compiles to the same bytes, and a
// damaged or hand-made image is told, field by field.
#include "stick/image_dump.h"

#include <gtest/gtest.h>

#include <sstream>

#include "formats/check_byte.h"
#include "stick/dump_round_trip.h"
#include "stick_compiler/compile_fixture.h"

namespace stick {
namespace {

using stick_compiler::testing::Bytes;
using stick_compiler::testing::TempDir;

Bytes CompileText(TempDir& dir, const std::string& source) {
  dir.Write("SRC.K7R", source);
  stick_compiler::CompileInput in;
  in.sourceName = "SRC.K7R";
  in.baseDir = dir.path();
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
  return stick_compiler::Compile(in, reporter).image;
}

struct Finding {
  const char* source;
  const char* line;  // a line the dump must hold as it stands
};

// Each row once read wrong, or needs a choice of words or order to give its bytes back.
const Finding kFindings[] = {
    {"BTN S1 RPT (3) a b", "BTN S1 RPT (3) ( a ) b"},  // the repeat's end is no "}"
    {"BTN S1 /H a b /R c", "BTN S1 /H a b /R c"},      // the hold's 0x00 is no /N
    {"RATE 120", "RATE 120"},
    {"RDDR 1 40 z KP5 x", "RDDR 1 40 z KP5 x"},  // 40 is a number, not a count of keys
    {"BTN S1 a /R b", "BTN S1 a /R b"},
    {"BTN S1 a /R", "BTN S1 a /R"},        // an empty release string marks the 0x20
    {"BTN S1 /O /I a", "BTN S1 /O /I a"},  // an empty outer part marks the 0x02
    {"BTN S1 /T /T a", "BTN S1 /T /T a"},
    {"BTN H4M a", "BTN H4M a"},  // the 0x00 the compiler puts before the key
    {"BTN T8 ( a ) /R b", "BTN T8 ( a ) /R b"},
    {"BTN S1 a DLY (10)", "BTN S1 a DLY (10)"},  // the 0x00 after a closing delay
    {"BTN S1 DLY (256) RPT (300) ( { a b } )", "BTN S1 DLY (256) RPT (300) ( { a b } )"},
    {"BTN S1 RPT (3) /N a", "BTN S1 RPT (3) ( /n ) a"},
    {"BTN S1 /n", "BTN S1 /n"},
    {"BTN S1 RAW (#E0 #70) a", "BTN S1 RAW ( #E0 #70 ) a"},
    {"BTN S6 CTL ALT DEL", "BTN S6 CTL ALT DEL"},
    {"BTN TG1", "BTN TG1"},  // an empty body still sets the button's flag
    {"BTN S2 /A a", "BTN S2 /A a"},
    {"BTN S1 /T /H a /T b", "BTN S1 /T /H a /T b"},
    {"BTN S1 /P /H a /R b /R c", "BTN S1 /P /H a /R b /R c"},
    {"BTN S1 /U a /M /O b /I c /D /T d /T e", "BTN S1 /U a /M /O b /I c /D /T d /T e"},
    // State variables go in the order compiled: /I first, S1 before S5.
    {"BTN S1 /I /T a /T b /T c /O /T d /T e /T f", "BTN S1 /I /T a /T b /T c /O /T d /T e /T f"},
    {"BTN S1 /T a /T b /T c\nBTN S5 /T d /T e /T f", "BTN S1 /T a /T b /T c"},
    // S1's first toggle took variable 32 and was defined over.
    {"BTN S1 /T a /T b /T c\nBTN S1 d\nBTN S5 /T e /T f /T g", "BTN H4M /T a /T a /T a"},
    {"USE HBX\nUSE MTYPE 7", "USE MTYPE 7"},
    {"USE ZRK\nUSE FCLK\nUSE XIO\nSWAPTG", "SWAPTG"},
    {"BTN MT a /R b", "BTN MT a /R b"},
    {"JSY 2 5 a b c d e", "JSY 2 5 a b c d e"},
    {"JSX 3 a B c", "JSX 3 a SHF b c"},
    {"LBRK 1 5 a b\nTHR 1 3 4 a b c d e f\nRNG 2 2 a b", "THR 1 3 4 a b c d e f"},
};

TEST(StickDump, FindingsReadBackByteForByte) {
  for (const auto& f : kFindings) {
    SCOPED_TRACE(f.source);
    TempDir dir;
    const Bytes image = CompileText(dir, f.source);
    ASSERT_FALSE(image.empty());
    std::ostringstream out;
    EXPECT_EQ(DumpStickImage(image, out), "");
    EXPECT_NE(("\n" + out.str()).find("\n" + std::string(f.line) + "\n"), std::string::npos)
        << out.str();
    EXPECT_EQ(StickDumpRoundTrip(dir.path(), "SRC.K7R"), "");
  }
}

// The end of a string drops the 0x27s it ends with, count bytes of 0x27 among them, and a
// repeat's high count byte may be 0x80 or 0x81 of its own: every such count, where a string
// can end, must read back.
TEST(StickDump, CountsWhoseBytesTheStringsEndCutsReadBack) {
  // 4737: high byte 0x27; 4775: both 0x27; 4736: 0x00 0x27; 16129 and 16257: high 0x80 and
  // 0x81; 16384: 0x00 0x00; 39: low 0x27.
  const char* const kCounts[] = {"39", "4736", "4737", "4775", "16129", "16257", "16384"};
  const char* const kForms[] = {
      "BTN S1 a DLY (@)",       "BTN S1 DLY (@) /R DLY (@)",  "BTN S1 RPT (3) ( a DLY (@) )",
      "BTN S1 RPT (@) ( )",     "BTN S1 /T RPT (@) ( ) /T b", "BTN S1 RPT (@) ( ) /R b",
      "BTN H1M a DLY (@) /R b", "BTN S1 RPT (@) ( DLY (@) )", "BTN S1 /O DLY (@) /I RPT (@) ( )",
      "BTN S1 RPT (@) ( ) a",   "BTN MT a DLY (@) /R DLY (@)"};
  for (const char* form : kForms)
    for (const char* count : kCounts) {
      std::string source = form;
      for (auto at = source.find('@'); at != std::string::npos; at = source.find('@', at))
        source.replace(at, 1, count);
      SCOPED_TRACE(source);
      TempDir dir;
      ASSERT_FALSE(CompileText(dir, source).empty());
      EXPECT_EQ(StickDumpRoundTrip(dir.path(), "SRC.K7R"), "");
    }
}

TEST(StickDump, EveryLineIsACommentOrAStatement) {
  TempDir dir;
  const Bytes image = CompileText(dir, "RATE 35\nBTN S1 a\nJSX 1 10 a b c\nUSE HBX");
  std::ostringstream out;
  ASSERT_EQ(DumpStickImage(image, out), "");
  const std::string text = out.str();
  EXPECT_NE(text.find("REM index 0: check byte"), std::string::npos);
  EXPECT_NE(text.find("REM index 35: block 28 (S1): 81 9C\nBTN S1 a\n"), std::string::npos) << text;
  EXPECT_NE(text.find("REM index 97: JSX: 86 28 01 0A 1C 32 21\nJSX 1 10 a b c\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("REM index 104: mouse block, driver 0: 83 28 0F 40\n"), std::string::npos);
}

TEST(StickDump, AStatementLongerThanALineGoesOverSeveral) {
  TempDir dir;
  std::string keys;
  for (int i = 0; i < 60; ++i) keys += " CTL ALT DEL";
  const Bytes image = CompileText(dir, "BTN S1" + keys);
  std::ostringstream out;
  ASSERT_EQ(DumpStickImage(image, out), "");
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 255u) << line;
  EXPECT_EQ(StickDumpRoundTrip(dir.path(), "SRC.K7R"), "");
}

// A damage, and the words the dump's verdict must hold.
struct Damage {
  const char* name;
  void (*apply)(Bytes&);
  const char* words;
  bool fixCheckByte;  // so that the damage itself is the first thing told
};

void Recheck(Bytes& b) { b[0] = formats::CheckByte(std::span<const std::uint8_t>(b).subspan(3)); }

const Damage kDamages[] = {
    {"check byte", [](Bytes& b) { ++b[0]; }, "wrong check byte: byte 0 is", false},
    {"length byte", [](Bytes& b) { ++b[1]; }, "wrong length byte: byte 1 is", true},
    {"page byte", [](Bytes& b) { b[2] = 5; }, "wrong page byte: byte 2 is 0x05", true},
    {"rate 0", [](Bytes& b) { b[3] = 0; }, "rate 0 (RATE gives 1 to 254)", true},
    {"options without 0x80", [](Bytes& b) { b[4] = 0x00; }, "lacks its 0x80", true},
    {"option bit 0x10", [](Bytes& b) { b[4] |= 0x10; }, "which no statement sets", true},
    {"HBX without mouse block", [](Bytes& b) { b[4] |= 0x02; }, "without the mouse block", true},
    {"analog flag", [](Bytes& b) { b[5] ^= 0x10; }, "where the analog blocks give", true},
    {"block 1 start", [](Bytes& b) { b[6] = 0x10; }, "byte 6 puts block 1 inside the header", true},
    {"one byte short", [](Bytes& b) { b.erase(b.begin() + 8); }, "wrong length byte", true},
    {"one byte long", [](Bytes& b) { b.insert(b.begin() + 8, 0x37); }, "wrong length byte", true},
    {"no key", [](Bytes& b) { b[42] = 0x8F; }, "BTN S1: no key or command (at byte 0x8F)", true},
    {"toggle variable", [](Bytes& b) { b[36] = 0x30; }, "state variable 48", true},
    {"toggle states", [](Bytes& b) { b[35] = 0x02; }, "a toggle of 2 states", true},
};

TEST(StickDump, DamagedImagesAreToldPlainly) {
  TempDir dir;
  // S5's toggle at index 33 (86 39 03 20 ...), S1 at 41 (81 9C), JSX after block 88.
  const Bytes good = CompileText(dir, "BTN S1 a\nBTN S5 /T a /T b /T c\nJSX 1 10 a b c");
  ASSERT_EQ(good[34], 0x39);
  ASSERT_EQ(good[41], 0x81);
  for (const auto& d : kDamages) {
    SCOPED_TRACE(d.name);
    Bytes bad = good;
    d.apply(bad);
    if (d.fixCheckByte) Recheck(bad);
    std::ostringstream out;
    const std::string verdict = DumpStickImage(bad, out);
    EXPECT_NE(verdict.find(d.words), std::string::npos) << verdict << "\n" << out.str();
  }
}

TEST(StickDump, AMarkedLineStaysACommentAndTheRestCompiles) {
  TempDir dir;
  Bytes bad = CompileText(dir, "BTN S1 a\nBTN S5 b");
  ASSERT_EQ(bad[36], 0x81);
  bad[36 + 1] = 0x8F;  // S1's key byte: no key has code 0x0F
  Recheck(bad);
  std::ostringstream out;
  EXPECT_NE(DumpStickImage(bad, out), "");
  EXPECT_NE(out.str().find("REM no source writes this: no key or command"), std::string::npos);
  EXPECT_EQ(out.str().find("\nBTN S1"), std::string::npos) << out.str();
  dir.Write("BACK.K7R", out.str());
  stick_compiler::CompileInput in;
  in.sourceName = "BACK.K7R";
  in.baseDir = dir.path();
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
  const auto back = stick_compiler::Compile(in, reporter).image;
  ASSERT_FALSE(back.empty()) << reporter.Text();
  EXPECT_EQ(back[33], 0x81);  // S5 as it was
  EXPECT_EQ(back[36], 0x37);  // S1 left out
}

}  // namespace
}  // namespace stick
