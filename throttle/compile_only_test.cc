
/*
 * Checks compile-only runs from the command line to the written bytes, the two output streams and
 * the exit status. Most tests call CompileOnlyMain in this process through CompileOnly; the last
 * ones start the built program through a shell and are skipped when the build directory is not
 * named. Each test works in its own scratch directory, where it writes its sources and looks for
 * the output. The tests share one small example source and its expected image, and the final table
 * pins down the full text of the messages.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>

#include "platform/short_string.h"
#include "throttle/throttle_tool.h"
#include "throttle_compiler/compiler_test_support.h"

namespace throttle {
namespace {

using throttle_compiler::testing::ScratchDir;

// A source with a few statements that compiles without error; the image below belongs to it, so
// the two must change together.
const char* kExample = "GAME 1 20\r\nBTN W1 a\r\nTHR 2 3 b c d e f g\r\nEOF\r\n";
// The 44 bytes in use, without the zero fill. The tests extend them to the memory size, and the
// "47" in the expected summaries is these 44 plus 3.
const std::vector<std::uint8_t> kExampleImage = {
    0x86, 0x04, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x1C, 0x32, 0x21, 0x23, 0x24,
    0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x08, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x04, 0x02, 0x03, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xC8, 0xC8};

// A file that can't be opened reads as an empty vector, so a missing output shows up as a failed
// comparison.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For runs of the real program, status is -1 when it did not exit normally, such as when a signal
// ended it. No test expects that value.
struct RunResult {
  int status;
  std::string out, err;
};

// Goes through the tool's own option parsing, so the tests cover it too. The argv pointers refer
// to the strings in args, which is a copy held by this call and must not change once they are
// taken.
RunResult CompileOnly(std::vector<std::string> args) {
  std::vector<const char*> argv{"svqload"};
  for (const auto& a : args) argv.push_back(a.c_str());
  const auto settings =
      app::ReadSettings(app::ThrottleDescription(), static_cast<int>(argv.size()), argv.data());
  std::ostringstream out, err;
  const int status = CompileOnlyMain(settings, out, err);
  return {status, out.str(), err.str()};
}

TEST(ThrottleCompileOnly, WritesTheImageAndReportsTheBytesUsed) {
  ScratchDir dir;
  dir.Write("Jet1.Adv", kExample);
  const std::string out = dir.path() + "/jet1.bin";
  // The name is given without extension and in another case than the file's: it becomes upper
  // case, gains .ADV, and must still find Jet1.Adv. The summary shows the file name without its
  // directory.
  const auto r = CompileOnly({"--compile", dir.path() + "/jet1", "--output", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "JET1.ADV Used 47 of 128 Available Bytes\n");
  EXPECT_EQ(r.err, "");
  auto expected = kExampleImage;
  expected.resize(125, 0);
  EXPECT_EQ(ReadBytes(out), expected);
}

TEST(ThrottleCompileOnly, TheLargeMemoryWritesTwoHundredFiftyThreeBytes) {
  ScratchDir dir;
  dir.Write("jet1.adv", kExample);
  const std::string out = dir.path() + "/big.bin";
  // The options come here with "=", after the file name and, for --compile, at the very end, so
  // their order and form must not matter.
  const auto r =
      CompileOnly({"--memory=256", dir.path() + "/JET1.ADV", "--output", out, "--compile"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "JET1.ADV Used 47 of 256 Available Bytes\n");
  const auto bytes = ReadBytes(out);
  ASSERT_EQ(bytes.size(), 253u);
  EXPECT_EQ(bytes[0], 0x86);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 1, bytes.begin() + 44),
            std::vector<std::uint8_t>(kExampleImage.begin() + 1, kExampleImage.end()));
  // The bytes are unsigned, so a sum of 0 means that each one of the fill is 0.
  EXPECT_EQ(std::accumulate(bytes.begin() + 44, bytes.end(), 0), 0);
}

TEST(ThrottleCompileOnly, ErrorsGoToStandardErrorWithTheirStatus) {
  ScratchDir dir;
  dir.Write("e12.adv", "GAME 1 20\nTHR 2 3 a b\n");
  // The trailing dot matters: a name that holds a dot gets no .ADV added, so this file is found
  // under NONAME. itself.
  dir.Write("noname.", "GAME 0 20\nNOT A STATEMENT");
  // A directory gets past the check that the name exists and fails only when it is read as a
  // source, which gives a file error instead of "Can't Find".
  std::filesystem::create_directory(dir.path() + "/folder.adv");
  const std::string out = dir.path() + "/never.bin";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--diagnostics=original", "--compile", dir.path() + "/e12", "--output", out},
       1,
       "ERROR at line 2: Error In Throttle Control Characters\n"},
      {{"--diagnostics=original", "--compile", dir.path() + "/NONAME."},
       1,
       "ERROR at line 2: GAME, MDEF, RKR, BTN, or THR Expected\n"},
      {{"--diagnostics=original", "--compile", dir.path() + "/nope", "--output", out},
       1,
       "ERROR: Can't Find " + platform::UpperCase(dir.path()) + "/NOPE.ADV\n"},
      {{"--diagnostics=original", "--compile"}, 1, "ERROR: No .ADV File Specified\n"},
      {{"--diagnostics=original", "--compile", dir.path() + "/folder"},
       5,
       "ERROR at line 0: Disk/Directory Full or File is Write-Protected\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "no file");
    const auto r = CompileOnly(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // The cases that name this output fail before the point where the image would be written.
  EXPECT_FALSE(std::filesystem::exists(out)) << "nothing is written after an error";
}

TEST(ThrottleCompileOnly, AnOutputThatCannotBeWrittenEndsWithItsFileError) {
  ScratchDir dir;
  dir.Write("jet1.adv", kExample);
  std::filesystem::create_directory(dir.path() + "/out");
  const auto r = CompileOnly({"--diagnostics=original", "--compile", dir.path() + "/jet1",
                              "--output", dir.path() + "/out"});
  // The source compiled without error, so the message names no line, unlike the same file error on
  // a source.
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "ERROR: Disk/Directory Full or File is Write-Protected\n");
}

// The rule k7rload follows too: an output in a directory that is not there is path not found.
TEST(ThrottleCompileOnly, AnOutputInAMissingDirectoryIsPathNotFound) {
  ScratchDir dir;
  dir.Write("jet1.adv", kExample);
  const auto r = CompileOnly({"--diagnostics=original", "--compile", dir.path() + "/jet1",
                              "--output", dir.path() + "/no/out.bin"});
  // The status is the error's own code: 3 for the missing directory here, against 5 in the test
  // above, where the output path is itself a directory.
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "ERROR: Path Not Found\n");
}

// Old editors end lines with a CR alone: the source and its macro file read as with CR LF.
TEST(ThrottleCompileOnly, ACrAloneEndsALineInSourcesAndMacroFiles) {
  ScratchDir dir;
  dir.Write("crlf.adv", "GAME 1 20\r\nMDEF PLANE\r\nBTN W1 FIRE\r\nTHR 2 3 b c d e f g\r\nEOF\r\n");
  dir.Write("cr.adv", "GAME 1 20\rMDEF PLANE\rBTN W1 FIRE\rTHR 2 3 b c d e f g\rEOF\r");
  // Both sources read this one file, so its CR line ends are tested in either run. Were it taken
  // as a single line, the statuses checked below or the images could give it away.
  dir.Write("PLANE.MDF", "FIRE=SHF a b\rJUMP=c\r");
  const auto crlf =
      CompileOnly({"--compile", dir.path() + "/crlf", "--output", dir.path() + "/crlf.bin"});
  const auto cr =
      CompileOnly({"--compile", dir.path() + "/cr", "--output", dir.path() + "/cr.bin"});
  ASSERT_EQ(crlf.status, 0) << crlf.err;
  ASSERT_EQ(cr.status, 0) << cr.err;
  EXPECT_EQ(ReadBytes(dir.path() + "/cr.bin"), ReadBytes(dir.path() + "/crlf.bin"));
  // The summaries start with different file names, so only the text from the first space on is
  // compared.
  EXPECT_EQ(cr.out.substr(cr.out.find(' ')), crlf.out.substr(crlf.out.find(' ')));
}

// A device or FIFO never ends or never starts; it is refused at once as a DOS program would
// have been refused a device it cannot read as a file (5).
TEST(ThrottleCompileOnly, InputsThatAreNotRegularFilesAreRefused) {
  // /dev/zero never ends, and opening a FIFO for reading normally blocks until a writer comes. No
  // writer is started here, so a compiler that simply opened these would hang.
  ScratchDir dir;
  ASSERT_EQ(::symlink("/dev/zero", (dir.path() + "/Z.ADV").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir.path() + "/JET1.ADV").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir.path() + "/PIPE.MDF").c_str(), 0644), 0);
  dir.Write("usepipe.adv", "GAME 1 20\nMDEF PIPE\n");
  ::alarm(30);  // a reader that blocks or never ends fails the test instead of hanging it
  const std::pair<std::string, std::string> cases[] = {
      {"/Z", "ERROR at line 0: Disk/Directory Full or File is Write-Protected\n"},
      {"/JET1", "ERROR at line 0: Disk/Directory Full or File is Write-Protected\n"},
      {"/USEPIPE", "ERROR at line 2: Disk/Directory Full or File is Write-Protected\n"},
  };
  for (const auto& [name, err] : cases) {
    SCOPED_TRACE(name);
    const auto r = CompileOnly({"--diagnostics=original", "--compile", dir.path() + name});
    // These checks must not leave the test early: the alarm is still running and would end the
    // whole test program later unless the call after the loop cancels it.
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, err);
  }
  ::alarm(0);
}

// The real program, found through the build directory ctest names.
TEST(ThrottleCompileOnly, TheProgramCompilesFromItsWorkingDirectory) {
  // Without the variable or the built program the test is skipped, not failed, so the test binary
  // can also be run on its own.
  const char* build = std::getenv("LOADERS_BUILD_DIR");
  if (!build) GTEST_SKIP() << "LOADERS_BUILD_DIR is not set";
  const std::string program = std::string(build) + "/throttle/svqload";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << program << " is not built";

  ScratchDir dir;
  dir.Write("JET1.adv", kExample);
  dir.Write("g0.ADV", "GAME 0 20\nEOF\n");
  dir.Write("bad.adv", "GAME 1 20\nBTN W1 /A a\n");
  // Runs in the scratch directory, so names in args are relative to it. The arguments pass through
  // the shell unquoted, and each run overwrites the two text files of the one before.
  auto run = [&](const std::string& args) {
    const std::string cmd =
        "cd '" + dir.path() + "' && '" + program + "' " + args + " >stdout.txt 2>stderr.txt";
    const int raw = std::system(cmd.c_str());
    std::ifstream o(dir.path() + "/stdout.txt"), e(dir.path() + "/stderr.txt");
    std::stringstream os, es;
    os << o.rdbuf();
    es << e.rdbuf();
    // std::system returns a wait status, not an exit code, so it has to be unpacked first.
    return RunResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, os.str(), es.str()};
  };

  auto r = run("--compile jet1 --memory 128 --output jet1.bin");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "JET1.ADV Used 47 of 128 Available Bytes\n");
  auto expected = kExampleImage;
  expected.resize(125, 0);
  EXPECT_EQ(ReadBytes(dir.path() + "/jet1.bin"), expected);

  // A source of game type 0 needs no THR statement, so these two lines are enough for an image.
  // The same source with GAME 1 is an error in the table further down.
  r = run("g0 --output g0.bin --compile --memory 256");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "G0.ADV Used 30 of 256 Available Bytes\n");
  const auto g0 = ReadBytes(dir.path() + "/g0.bin");
  ASSERT_EQ(g0.size(), 253u);
  EXPECT_EQ(g0[0], 0x54);

  r = run("--compile bad.adv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // By default a message gives the file as typed, with line and column counted from 1. "BTN W1 "
  // takes seven columns, so /A stands at 8.
  EXPECT_EQ(r.err,
            "bad.adv:2:8: error: /A Only Works With UB, LB, and MB\n"
            " BTN W1 /A a\n"
            "        ^\n");
  // This option gives the one-line form that the tests above expect.
  r = run("--compile bad.adv --diagnostics=original");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR at line 2: /A Only Works With UB, LB, and MB\n");
}

// The real program in `dir`, as a user runs it.
RunResult RunProgram(const ScratchDir& dir, const std::string& args) {
  // The caller must first check that LOADERS_BUILD_DIR is set, because building a std::string from
  // a null pointer is undefined.
  const std::string program = std::string(std::getenv("LOADERS_BUILD_DIR")) + "/throttle/svqload";
  const std::string cmd =
      "cd '" + dir.path() + "' && '" + program + "' " + args + " >stdout.txt 2>stderr.txt";
  const int raw = std::system(cmd.c_str());
  std::ifstream o(dir.path() + "/stdout.txt"), e(dir.path() + "/stderr.txt");
  std::stringstream os, es;
  os << o.rdbuf();
  es << e.rdbuf();
  return RunResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, os.str(), es.str()};
}

// Each message of the language with the place of the word that caused it: file, line and
// column, the line with a caret under the word, and the macros a word came through (two
// levels deep); at a line's end, after a tab, in a line of 255 characters, in a macro file.
TEST(ThrottleCompileOnly, EachErrorSaysWhereItIs) {
  if (!std::getenv("LOADERS_BUILD_DIR")) GTEST_SKIP() << "LOADERS_BUILD_DIR is not set";
  // The source is written as t.adv, and files holds the name and text of the macro files it reads.
  // The text in err must match standard error exactly, line ends included.
  struct Case {
    std::string source;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    std::string err;
  };
  // 7 characters, then 122 times 2, make 251, so /A starts at column 252 and the last four
  // characters fill the line to 255.
  std::string line255 = "BTN W1 ";
  for (int i = 0; i < 122; ++i) line255 += "a ";
  line255 += "/A q";
  ASSERT_EQ(line255.size(), 255u);
  const Case cases[] = {
      {"GAME 0 20\nHELLO\n",
       {},
       1,
       "t.adv:2:1: error: GAME, MDEF, RKR, BTN, or THR Expected\n"
       " HELLO\n"
       " ^\n"},
      {"GAME 3 40\n",
       {},
       1,
       "t.adv:1:6: error: Invalid Game Type\n"
       " GAME 3 40\n"
       "      ^\n"},
      {"\nGAME X 40\n",
       {},
       1,
       "t.adv:2:6: error: Invalid Game Type\n"
       " GAME X 40\n"
       "      ^\n"},
      {"GAME 1 X\n",
       {},
       1,
       "t.adv:1:8: error: Invalid Rate Parameter\n"
       " GAME 1 X\n"
       "        ^\n"},
      {"BTN W1 /A a\n",
       {},
       1,
       "t.adv:1:8: error: /A Only Works With UB, LB, and MB\n"
       " BTN W1 /A a\n"
       "        ^\n"},
      {"BTN 7 a\n",
       {},
       1,
       "t.adv:1:7: error: Invalid Button ID\n"
       " BTN 7 a\n"
       "       ^\n"},
      {"BTN\n",
       {},
       1,
       "t.adv:1:4: error: Invalid Button ID\n"
       " BTN\n"
       "    ^\n"},
      {"GAME 0 20\nBTN MT a\n",
       {},
       1,
       "t.adv:2:8: error: BTN MT Codes Cannot Be Used for Game Type 0\n"
       " BTN MT a\n"
       "        ^\n"},
      {"BTN W1 /U a /D b\n",
       {},
       1,
       "t.adv:1:13: error: Missing /M Strings\n"
       " BTN W1 /U a /D b\n"
       "             ^\n"},
      {"BTN W1 /U a /M b\nEOF\n",
       {},
       1,
       "t.adv:2:1: error: Missing /D Strings\n"
       " EOF\n"
       " ^\n"},
      {"BTN W1 /T a b\nBTN W2 c\n",
       {},
       1,
       "t.adv:2:1: error: Second PR Strings in Toggle Definition are Missing\n"
       " BTN W2 c\n"
       " ^\n"},
      {"THR 2 3 a b c d e f\n",
       {},
       1,
       "t.adv:1:1: error: Throttle Declared For Game Type 0\n"
       " THR 2 3 a b c d e f\n"
       " ^\n"},
      {"GAME 1 20\nTHR x\n",
       {},
       1,
       "t.adv:2:5: error: Invalid Throttle Step Count\n"
       " THR x\n"
       "     ^\n"},
      {"GAME 1 20\nTHR 2 x\n",
       {},
       1,
       "t.adv:2:7: error: Invalid AB Step Count\n"
       " THR 2 x\n"
       "       ^\n"},
      {"GAME 1 20\nTHR 2 3 a b c\nEOF\n",
       {},
       1,
       "t.adv:3:1: error: Error In Throttle Control Characters\n"
       " EOF\n"
       " ^\n"},
      {"BTN W1 /R a\n",
       {},
       1,
       "t.adv:1:8: error: Release Codes (/R) Must Have Press Codes (/P)\n"
       " BTN W1 /R a\n"
       "        ^\n"},
      {"BTN W1 GAME\n",
       {},
       1,
       "t.adv:1:8: error: Invalid Press Code\n"
       " BTN W1 GAME\n"
       "        ^\n"},
      {"BTN HM a /R b\n",
       {},
       1,
       "t.adv:1:10: error: Release Codes Cannot Be Used With BTN HM\n"
       " BTN HM a /R b\n"
       "          ^\n"},
      {"BTN W1 a /R\nBTN W2 b\n",
       {},
       1,
       "t.adv:2:1: error: Null Release Code Encountered\n"
       " BTN W2 b\n"
       " ^\n"},
      {"BTN W1 /N BTN\n",
       {},
       1,
       "t.adv:1:11: error: A Character Must Follow a /N Command\n"
       " BTN W1 /N BTN\n"
       "           ^\n"},
      {"GAME 0 20\nMDEF NOPE\n",
       {},
       1,
       "t.adv:2:6: error: Macro Definition File Not Found\n"
       " MDEF NOPE\n"
       "      ^\n"},
      {"GAME 1 40000\n",
       {},
       1,
       "t.adv:1:8: error: Number 40000 Is Larger Than 32767\n"
       " GAME 1 40000\n"
       "        ^\n"},
      {"GAME 2 20\nTHR 256 1 a\n",
       {},
       1,
       "t.adv:2:5: error: Throttle Step Count Above 255\n"
       " THR 256 1 a\n"
       "     ^\n"},
      {"GAME 2 20\nTHR 1 300 a\n",
       {},
       1,
       "t.adv:2:7: error: AB Step Count Above 255\n"
       " THR 1 300 a\n"
       "       ^\n"},
      {"BTN W1 a\nBTN 1 b\n",
       {},
       1,
       "t.adv:2:5: error: Control Is Already Defined\n"
       " BTN 1 b\n"
       "     ^\n"},
      {"GAME 1 20\nTHR 2 3 a b c d e f\nTHR 2 3 a b c d e f\n",
       {},
       1,
       "t.adv:3:1: error: THR Is Already Defined\n"
       " THR 2 3 a b c d e f\n"
       " ^\n"},
      {"BTN "
       "W1\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\n"
       "a\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na"
       "\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na"
       "\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na\na"
       "\na\na\na\na\na\na\na\na\na\na\n\n",
       {},
       1,
       "t.adv:131:1: error: More Than 129 Items in One Definition\n"
       " a\n"
       " ^\n"},
      {"BTN W1 a b c d e f g h i j k l m n o p q r s t u v w x y z 1 2 3 4 5 6 7 8 9 0 F1 F2 F3 F4 "
       "F5 F6 F7 F8 F9 F10 F11 F12 ESC TAB SPC ENT BSP INS DEL HOME END\n",
       {},
       1,
       "t.adv:1:152: error: More Than 56 Different Keys Used\n"
       " BTN W1 a b c d e f g h i j k l m n o p q r s t u v w x y z 1 2 3 4 5 6 7 8 9 0 F1 F2 F3 "
       "F4 F5 F6 F7 F8 F9 F10 F11 F12 ESC TAB SPC ENT BSP INS DEL HOME END\n"
       "                                                                                           "
       "                                                             ^\n"},
      {"GAME 1 20\nEOF\n", {}, 1, "t.adv: error: No THR Statement Found\n"},
      {"GAME 0 20\nMDEF BAD\nBTN W1 a\n",
       {{"BAD.MDF", "FIRE=a\r\nGAM=b\r\n"}},
       1,
       "BAD.MDF:2:1: error: Macro Name 'GAM' Is Invalid\n"
       " GAM=b\n"
       " ^\n"
       "t.adv:2:6: note: macro file read here\n"
       " MDEF BAD\n"
       "      ^\n"},
      // A word that is nearly a macro's name, where a key was expected.
      {"MDEF GUNS\nBTN W1 FIER\n",
       {{"GUNS.MDF", "FIRE=SHF a\n"}},
       1,
       "t.adv:2:8: error: Invalid Press Code\n"
       " BTN W1 FIER\n"
       "        ^\n"
       "t.adv:2:8: note: did you mean FIRE?\n"
       " BTN W1 FIER\n"
       "        ^\n"},
      {"MDEF M\nBTN W1 TWO\n",
       {{"M.MDF", "TWO=a ONE\nONE=b\t99999\n"}},
       1,
       "t.adv:2:8: error: Number 99999 Is Larger Than 32767\n"
       " BTN W1 TWO\n"
       "        ^\n"
       "M.MDF:1:7: note: in macro TWO defined here\n"
       " TWO=a ONE\n"
       "       ^\n"
       "M.MDF:2:7: note: in macro ONE defined here\n"
       " ONE=b\t99999\n"
       "      \t^\n"},
      {"\tBTN  W1\ta /R\n",
       {},
       1,
       "t.adv:1:14: error: Null Release Code Encountered\n"
       " \tBTN  W1\ta /R\n"
       " \t       \t    ^\n"},
      {line255 + "\n",
       {},
       1,
       "t.adv:1:252: error: GAME, MDEF, RKR, BTN, or THR Expected\n"
       " " +
           line255 +
           "\n"
           " " +
           std::string(251, ' ') + "^\n"},
  };
  // One directory serves the whole table. t.adv is written anew for each case, but macro files
  // stay behind, so a case that needs a macro file to be missing must use a name no earlier case
  // wrote.
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    dir.Write("t.adv", c.source);
    for (const auto& [name, text] : c.files) dir.Write(name, text);
    const auto r = RunProgram(dir, "--compile t.adv");
    // Both checks are non-fatal, so one run shows each case that differs, with its source in the
    // trace.
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace throttle
