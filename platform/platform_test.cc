/*
 * Runs the path, file and text helpers against fixed cases. The file tests work in a scratch
 * directory: names in DOS style are matched to real entries, files are read or replaced, and a
 * failure must surface as a RunError with the expected DOS code. Names and Files are aliases of
 * one fixture, so they share its set-up while every test gets a fixture object of its own. The
 * remaining tests touch no files and compare stamps, numbers, options and names with known
 * results.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/command_line.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/message_file_name.h"
#include "platform/short_string.h"
#include "platform/run_error.h"
#include "testing/scratch_dir.h"

namespace platform {
namespace {

class TempDir : public ::testing::Test {
 protected:
  std::string Write(const std::string& rel, const std::string& text) {
    return scratch_.Write(rel, text);
  }
  test_support::ScratchDir scratch_{"platform_test"};
  // Must stay below scratch_: members are initialised in the order they are declared, and this one
  // reads scratch_.
  const std::string dir_ = scratch_.path();
};

using Names = TempDir;

TEST_F(Names, FindsEachComponentWithoutRegardToCaseAndEitherSeparator) {
  ::mkdir((dir_ + "/Games").c_str(), 0755);
  Write("Games/jet1.k7r", "x");
  EXPECT_EQ(FindDosPath("GAMES\\JET1.K7R", dir_), dir_ + "/Games/jet1.k7r");
  EXPECT_EQ(FindDosPath("games/Jet1.K7r", dir_), dir_ + "/Games/jet1.k7r");
  EXPECT_EQ(FindDosPath(dir_ + "/GAMES/JET1.K7R"), dir_ + "/Games/jet1.k7r");  // absolute
  EXPECT_FALSE(FindDosPath("GAMES\\JET2.K7R", dir_));
  EXPECT_TRUE(FileExists("GAMES", dir_));  // a directory counts
  // An empty name counts as missing, although joined to dir_ it would lead to a directory that
  // exists.
  EXPECT_FALSE(FileExists("", dir_));
}

// The three files differ only in case, so this needs a file system that keeps such names apart.
TEST_F(Names, AnExactCaseMatchWinsOverAnotherCaseOfTheSameName) {
  Write("jet1.k7r", "lower");
  Write("JET1.K7R", "upper");
  Write("Jet1.K7r", "mixed");
  EXPECT_EQ(FindDosPath("JET1.K7R", dir_), dir_ + "/JET1.K7R");
  EXPECT_EQ(FindDosPath("jet1.k7r", dir_), dir_ + "/jet1.k7r");
  EXPECT_EQ(FindDosPath("Jet1.K7r", dir_), dir_ + "/Jet1.K7r");
  EXPECT_EQ(PathForWrite("JET1.K7R", dir_), dir_ + "/JET1.K7R");
}

// A second entry differing only in case would make later lookups ambiguous, so the old spelling is
// kept; a name with no match is used as given.
TEST_F(Names, WritePathReusesAnExistingEntryInAnyCase) {
  Write("k7rload.dat", "x");
  EXPECT_EQ(PathForWrite("K7RLOAD.DAT", dir_), dir_ + "/k7rload.dat");
  EXPECT_EQ(PathForWrite("SVQLOAD.DAT", dir_), dir_ + "/SVQLOAD.DAT");
}

TEST_F(Names, DanglingLinkExistsButCannotBeRead) {
  ASSERT_EQ(::symlink("/nonexistent/target", (dir_ + "/LINK.K7R").c_str()), 0);
  // The link itself is an entry and so exists; reading goes on to its target, which is missing.
  EXPECT_TRUE(FileExists("LINK.K7R", dir_));
  try {
    ReadTextLines(dir_ + "/LINK.K7R");
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.Code(), kFileNotFound);
  }
}

using Files = TempDir;

TEST_F(Files, ReadsCrLfAndLfLinesAndCutsLongOnesAt255) {
  // Far longer than 255, so the reader has to drop the rest of the line and still find "last" as a
  // line of its own.
  std::string longLine(100000, 'x');
  auto p = Write("a.txt", "one\r\ntwo\nthree\r\n" + longLine + "\nlast");
  auto lines = ReadTextLines(p);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[1], "two");
  EXPECT_EQ(lines[2], "three");
  EXPECT_EQ(lines[3], std::string(255, 'x'));
  EXPECT_EQ(lines[4], "last");
}

TEST_F(Files, ReplaceWritesCrLfAndLeavesNoTempFile) {
  auto p = dir_ + "/K7RLOAD.DAT";
  ReplaceTextFile(p, {"NONE", "10000"});
  std::ifstream in(p, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "NONE\r\n10000\r\n");
  // FileExists ignores case, so a leftover ending in ".new" would be caught too.
  EXPECT_FALSE(FileExists("K7RLOAD.DAT.NEW", dir_));
}

TEST_F(Files, ReplaceThatCannotBeCreatedKeepsTheOldFile) {
  // The replacement's directory is a file: the write fails with a code, the original stays.
  auto p = Write("REC.DAT", "old\r\n");
  try {
    ReplaceTextFile(p + "/sub", {"new"});
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.Code(), kPathNotFound);
  }
  EXPECT_EQ(ReadTextLines(p), std::vector<std::string>{"old"});
}

TEST_F(Files, DirectoryAndMissingFileGiveTheirCodes) {
  ::mkdir((dir_ + "/D.K7R").c_str(), 0755);
  // Gives 0 when nothing is thrown, which matches none of the expected codes, so a call that
  // wrongly succeeds fails the test.
  auto code = [](const std::string& p) {
    try {
      DosStampOf(p);
    } catch (const RunError& e) {
      return e.Code();
    }
    return 0;
  };
  EXPECT_EQ(code(dir_ + "/D.K7R"), kAccessDenied);
  EXPECT_EQ(code(dir_ + "/MISSING"), kFileNotFound);
  // A missing directory and a missing file both give ENOENT, hence the same code.
  EXPECT_EQ(code(dir_ + "/NODIR/X"), kFileNotFound);
}

// The stamp is made from local time; with TZ set to UTC it agrees with what timegm builds,
// whatever zone the machine is in.
TEST(DosStamp, PacksLocalTimeAndClampsTheRange) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2026-12-20 05:34:27 UTC
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
  tm.tm_year = 126, tm.tm_mon = 11, tm.tm_mday = 20, tm.tm_hour = 5, tm.tm_min = 34, tm.tm_sec = 27;
  std::time_t t = ::timegm(&tm);
  // The date half holds years since 1980 (2026 - 1980 = 46), then the month from 1, then the day.
  std::uint32_t date = (46u << 9) | (12u << 5) | 20u;
  // Seconds are stored halved in five bits: 27 becomes 13, and the odd second is lost.
  std::uint32_t time = (5u << 11) | (34u << 5) | 13u;
  EXPECT_EQ(PackDosStamp(t), date << 16 | time);
  // 1 January 1980 is 0 << 9 | 1 << 5 | 1 = 33 in the date half, and 33 * 65536 = 2162688.
  EXPECT_EQ(PackDosStamp(0), 2162688u);  // 1970 clamps to 1 January 1980
  // Inside 1980 itself nothing is clamped: year 0 of the stamp packs like any other.
  tm = std::tm{};
  tm.tm_year = 80, tm.tm_mon = 5, tm.tm_mday = 15, tm.tm_hour = 12, tm.tm_min = 34, tm.tm_sec = 56;
  EXPECT_EQ(PackDosStamp(::timegm(&tm)), ((6u << 5 | 15u) << 16) | (12u << 11 | 34u << 5 | 28u));
  tm = std::tm{};
  tm.tm_year = 80, tm.tm_mon = 0, tm.tm_mday = 1, tm.tm_sec = 2;
  EXPECT_EQ(PackDosStamp(::timegm(&tm)), (1u << 5 | 1u) << 16 | 1u);
  tm = std::tm{};
  tm.tm_year = 80, tm.tm_mon = 11, tm.tm_mday = 31, tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 59;
  EXPECT_EQ(PackDosStamp(::timegm(&tm)), ((12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u));
  // This time falls in 2128. The seven year bits end at 127, that is 2107, so the date stops at 31
  // December 2107; only the date half is compared.
  EXPECT_EQ(PackDosStamp(static_cast<std::time_t>(5000000000LL)) >> 16,
            (127u << 9) | (12u << 5) | 31u);
}

TEST(LineNumber, AcceptsBlanksAroundDigitsOnly) {
  EXPECT_EQ(ParseLineNumber("10000"), 10000);
  EXPECT_EQ(ParseLineNumber("  2162688 "), 2162688);
  // The largest 32-bit value, so every packed stamp can be read back; the last bad case below lies
  // beyond it.
  EXPECT_EQ(ParseLineNumber("4294967295"), 4294967295LL);
  for (const char* bad : {"", "abc", "12x", "1 2", "99999999999"}) {
    try {
      ParseLineNumber(bad);
      ADD_FAILURE() << bad;
    } catch (const RunError& e) {
      EXPECT_EQ(e.Code(), kInvalidNumber) << bad;
    }
  }
}

TEST(CommandLine, LongOptionsAreTakenOutBeforeParametersAreCounted) {
  const char* argv[] = {"k7rload", "--link=sim", "JET1",      "--output",
                        "out.bin", "Q",          "--compile", "1"};
  // Only options in the list take the next argument as their value. "output" is listed and takes
  // "out.bin"; "compile" is not, so the "1" after it stays a parameter.
  auto cl = ParseCommandLine(8, argv, {"output", "memory"});
  EXPECT_EQ(cl.positional, (std::vector<std::string>{"JET1", "Q", "1"}));
  EXPECT_EQ(cl.Value("link"), "sim");
  EXPECT_EQ(cl.Value("output"), "out.bin");
  EXPECT_TRUE(cl.Has("compile"));
  EXPECT_EQ(cl.Param(3), "1");
  // Parameters count from 1, and one past the end reads as empty instead of failing.
  EXPECT_EQ(cl.Param(4), "");
  EXPECT_FALSE(cl.Value("memory"));
}

TEST(TextHelpers, TrimAndCase) {
  // Only the last space goes: the tab before it stops the trimming, whereas TrimLeft takes both
  // kinds of blank.
  EXPECT_EQ(TrimRight("a \t "), "a \t");
  EXPECT_EQ(TrimLeft("\t a "), "a ");
  // Bytes outside a to z pass unchanged, so the result does not depend on a locale.
  EXPECT_EQ(UpperCase("jet1.k7r \xe4"), "JET1.K7R \xe4");
}

// A closing dot is dropped from "JET1." but kept in "A.B.", where another dot stands before it.
// Either separator ends the directory part, and a path ending in one leaves an empty name.
TEST(MessageFileName, Table) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"C:\\GAMES\\JET1.K7R", "JET1.K7R"},
               {"JET1.", "JET1"},
               {"games/jet/JET1.ADV", "JET1.ADV"},
               {"A.B.", "A.B."},
               {"JET1", "JET1"},
               {"DIR\\", ""}};
  for (auto c : cases) EXPECT_EQ(MessageFileName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace platform
