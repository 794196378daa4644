/*
 * Runs the k7rload binary in a temporary directory and checks its exit status, what it prints on
 * stdout and stderr, and the image file it writes. A test puts sources, macro files and sometimes
 * a cv.cfg into dir_, passes a command line to K7rload and compares the RunResult it gets back,
 * while Output reads an image as bytes. SetUp has to find the binary first and skips the test when
 * it cannot. Messages are compared with their exact text, so a change of wording, column or
 * spacing in k7rload shows up here.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "stick_compiler/compile_fixture.h"

namespace stick_compiler::testing {
namespace {

// What one run left behind. The status stays -1 when the shell could not be started or did not
// exit normally, a value outside the 0 to 255 of real exit codes.
struct RunResult {
  int status = -1;
  std::string out, err;
};

// Reads the bytes as they are, CR and NUL included. A file that cannot be opened gives an empty
// string and no error, so a test that compares two files must also check that they hold something.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The real k7rload binary, run in `dir` as a user would run it.
class CompileOnlyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("LOADERS_BUILD_DIR");
    // GTEST_SKIP returns from SetUp at once, so a null build never reaches the path constructor,
    // and googletest then leaves the test body out.
    if (!build) GTEST_SKIP() << "LOADERS_BUILD_DIR is not set (run through ctest)";
    binary_ = std::filesystem::path(build) / "stick" / "k7rload";
    if (!std::filesystem::exists(binary_)) GTEST_SKIP() << "k7rload is not built";
  }

  // args goes into the shell command unquoted: a test does its own quoting, and may use the shell,
  // as the $(printf ...) calls do to pass control bytes.
  RunResult K7rload(const std::string& args) {
    // stderr goes to a file and only stdout to the pipe, so there is one stream to drain and the
    // program cannot block on a full second pipe. The shell truncates the file on each run.
    const auto errFile = dir_.Path() / ".stderr";
    // With stdin at /dev/null a program that asks for input gets end of file. One that hangs is
    // stopped after 60 seconds, and timeout then exits with 124, which none of the tests expects.
    const std::string cmd = "cd '" + dir_.Path().string() + "' && timeout 60 '" + binary_.string() +
                            "' " + args + " 2>'" + errFile.string() + "' </dev/null";
    RunResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the command to end, so the stderr file is complete when it is read below.
    // It has to come after the loop: closing the pipe early could stop a program that is still
    // writing.
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = ReadAll(errFile);
    return r;
  }

  Bytes Output(const std::string& name) {
    const std::string s = ReadAll(dir_.Path() / name);
    return Bytes(s.begin(), s.end());
  }

  TempDir dir_;
  std::filesystem::path binary_;
};

TEST_F(CompileOnlyTest, WritesTheImageAndTheBytesUsed) {
  // The name on the command line has no extension, and the report still gives it in full and in
  // capitals: jet1 is found as jet1.k7r and shown as JET1.K7R.
  dir_.Write("jet1.k7r", "REM nothing defined\r\nEOF\r\n");
  const auto r = K7rload("--compile jet1 --output out.bin");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "JET1.K7R Used 122 of 1024 Available Bytes\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Output("out.bin"), Hex("70 5F 01 01 80 00 1F 37*89 81 30"));
}

TEST_F(CompileOnlyTest, LongOptionsStandAnywhereAndCvCfgIsRead) {
  dir_.Write("Games/Hbx.K7R", "BTN S1 a\n");
  dir_.Write("cv.cfg", "K7RTHROTTLETYPE=HBX\r\nK7RMOUSETYPE=B2\r\n");
  // The single quotes keep the backslash from the shell; games\hbx.k7r must then find
  // Games/Hbx.K7R in spite of the different case. The options stand among the plain arguments Q
  // and 1, and --output takes its value after an equals sign here, after a space in the other
  // tests.
  const auto r = K7rload("'games\\hbx.k7r' Q --output=o.bin 1 --compile");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "HBX.K7R Used 127 of 1024 Available Bytes\n");
  const Bytes img = Output("o.bin");
  // An ASSERT, because the lines below index the image and step back six bytes from its end. The
  // file has 103 bytes where the report says 127 used, so the two figures are not interchangeable.
  ASSERT_EQ(img.size(), 103u);
  EXPECT_EQ(img[4], 0x82);
  EXPECT_EQ(Bytes(img.end() - 6, img.end()), Hex("83 28 0F 47 81 30"));
  EXPECT_TRUE(ReadLayout(img).valid) << ReadLayout(img).problem;
}

TEST_F(CompileOnlyTest, ErrorsGoToStderrWithStatus1) {
  struct Case {
    const char* source;
    const char* err;
  } cases[] = {
      {"BTN S1 a\nRATE X\n", "ERROR at line 2: Invalid Rate Parameter\n"},
      {"BTN S1 a\nMDEF NONE\n", "ERROR at line 2: Macro Definition File Not Found\n"},
  };
  for (const auto& c : cases) {
    dir_.Write("bad.k7r", c.source);
    const auto r = K7rload("--diagnostics=original --compile bad.k7r --output never.bin");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Nothing else makes never.bin, so finding it would mean that a failed compile had created its
    // output.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "never.bin"));
  }
  EXPECT_EQ(K7rload("--diagnostics=original --compile nope").err, "ERROR: Can't Find NOPE.K7R\n");
  EXPECT_EQ(K7rload("--diagnostics=original --compile nope").status, 1);
  EXPECT_EQ(K7rload("--diagnostics=original --compile").err, "ERROR: No .K7R File Specified\n");
}

TEST_F(CompileOnlyTest, OutOfMemoryHasNoLineOfItsOwn) {
  std::string s;
  const char* names[] = {"S1", "S2", "S3", "S4", "S5", "S6", "TG1", "TG2", "H1U", "H1D"};
  for (const char* n : names) s += std::string("BTN ") + n + " " + Repeat("a", 100) + "\n";
  dir_.Write("big.k7r", s);
  const auto r = K7rload("--diagnostics=original --compile big");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Out of Memory at Line 9\n");
  // Located, the error names the line and shows it, with no column of its own.
  const auto located = K7rload("--compile big");
  EXPECT_EQ(located.status, 1);
  EXPECT_EQ(located.err,
            "big.k7r:9: error: Out of Memory at Line 9\n BTN H1U " + Repeat("a", 100) + "\n");
}

// A file that is there but cannot be read, or an output that cannot be written, ends the run with
// a DOS error code as its status, 5 for access denied and 3 for path not found. A mistake in the
// source or a missing source gives 1.
TEST_F(CompileOnlyTest, FileErrorsExitWithTheirCode) {
  // A directory is found by name but cannot be read: DOS code 5.
  std::filesystem::create_directories(dir_.Path() / "dir.k7r");
  auto r = K7rload("--diagnostics=original --compile dir.k7r");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "ERROR at line 0: Disk/Directory Full or File is Write-Protected\n");

  std::filesystem::create_directories(dir_.Path() / "MAC.M7R");
  dir_.Write("usemac.k7r", "\nMDEF MAC\n");
  r = K7rload("--diagnostics=original --compile usemac");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "ERROR at line 2: Disk/Directory Full or File is Write-Protected\n");

  dir_.Write("ok.k7r", "EOF\n");
  r = K7rload("--diagnostics=original --compile ok --output nodir/out.bin");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "ERROR: Path Not Found\n");
}

// Old editors end lines with a CR alone: the source and its macro file read as with CR LF.
TEST_F(CompileOnlyTest, ACrAloneEndsALineInSourcesAndMacroFiles) {
  dir_.Write("crlf.k7r", "MDEF PLANE\r\nBTN S1 FIRE\r\nBTN S2 b\r\n");
  dir_.Write("cr.k7r", "MDEF PLANE\rBTN S1 FIRE\rBTN S2 b\r");
  dir_.Write("PLANE.M7R", "FIRE=CTL f\rJUMP=a\r");
  const auto crlf = K7rload("--compile crlf --output crlf.bin");
  const auto cr = K7rload("--compile cr --output cr.bin");
  ASSERT_EQ(crlf.status, 0) << crlf.err;
  ASSERT_EQ(cr.status, 0) << cr.err;
  EXPECT_EQ(Output("cr.bin"), Output("crlf.bin"));
  // The report starts with the source's name, CR.K7R or CRLF.K7R, so only the part from the first
  // space on is compared.
  EXPECT_EQ(cr.out.substr(cr.out.find(' ')), crlf.out.substr(crlf.out.find(' ')));
  // Two images that were never written would both read as empty and be equal; this rules that out.
  EXPECT_GT(Output("cr.bin").size(), 20u);
}

// A device or FIFO never ends or never starts; it is refused at once as a DOS program would
// have been refused a device it cannot read as a file (5).
TEST_F(CompileOnlyTest, InputsThatAreNotRegularFilesAreRefused) {
  const auto at = [&](const char* name) { return (dir_.Path() / name).string(); };
  ASSERT_EQ(::symlink("/dev/zero", at("Z.K7R").c_str()), 0);
  // Nobody opens the other end of the FIFOs, so a program that simply opened one to read would
  // block until timeout stopped it, and the status would be 124 instead of 5.
  ASSERT_EQ(::mkfifo(at("FIFO.K7R").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(at("PIPE.M7R").c_str(), 0644), 0);
  dir_.Write("usepipe.k7r", "\nMDEF PIPE\n");
  dir_.Write("ok.k7r", "EOF\n");
  struct Case {
    const char* args;
    std::string err;
  } cases[] = {
      {"--diagnostics=original --compile Z",
       "ERROR at line 0: Disk/Directory Full or File is Write-Protected\n"},
      {"--diagnostics=original --compile fifo",
       "ERROR at line 0: Disk/Directory Full or File is Write-Protected\n"},
      {"--diagnostics=original --compile usepipe",
       "ERROR at line 2: Disk/Directory Full or File is Write-Protected\n"},
      // As editors read them, with what the system said: the DOS text alone cannot tell a
      // FIFO from a file without write access.
      {"--compile fifo",
       "FIFO.K7R: error: Disk/Directory Full or File is Write-Protected: is not a regular file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = K7rload(c.args);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, c.err);
  }
  // Planted only now, since it makes even the good ok.k7r fail and could get in the way of the
  // cases above. The message names no line, as the trouble is not in a source.
  ASSERT_EQ(::symlink("/dev/zero", at("CV.CFG").c_str()), 0);
  const auto r = K7rload("--diagnostics=original --compile ok");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "ERROR: Disk/Directory Full or File is Write-Protected\n");
}

// A source or an argument holding terminal commands (set the title, clear the screen) reaches
// stderr and the listing with them shown escaped, never as commands.
TEST_F(CompileOnlyTest, ControlBytesReachTheTerminalEscaped) {
  // The C++ hex escapes end at the first character that is not a hex digit, here ] and the
  // newline, so these are single ESC and BEL bytes.
  dir_.Write("esc.k7r", "BTN S1 \x1b]2;PWNED\x07\n");
  auto r = K7rload("--compile esc --listing");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" BTN S1 \\x1b]2;PWNED\\x07\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BTN S1 \\x1b]2;PWNED\\x07"), std::string::npos) << r.out;
  // The shell's printf makes the bytes: \033 is ESC and \177 is DEL, shown as \x1b and \x7f. The
  // double quotes keep the result one argument. The escapes stay in lower case though a missing
  // name is shown in capitals.
  r = K7rload("--compile \"$(printf '\\033[2J\\177')\"");
  EXPECT_EQ(r.err, "k7rload: error: Can't Find \\x1b[2J\\x7f.K7R\n");
  // The -- stops printf from taking a format that starts with dashes for an option. There is no
  // ok.k7r in this test, and the message is about the option, not about the missing file.
  r = K7rload("--compile ok \"$(printf -- '--lnk\\033]2;X\\007')\"");
  EXPECT_EQ(r.err, "k7rload: unknown option --lnk\\x1b]2;X\\x07\n");
}

// Each message of the language with the place of the word that caused it: file, line and
// column, the line with a caret under the word, and the macros a word came through (two
// levels deep, a macro naming itself, two naming each other); at a line's end, after a tab,
// in a line of 255 characters, in a macro file.
TEST_F(CompileOnlyTest, EachErrorSaysWhereItIs) {
  struct Case {
    std::string source;
    // Name and text of the macro files to put beside t.k7r. They stay in the directory afterwards,
    // so a later case that uses M.M7R has to bring its own text, which replaces the earlier one.
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    // Each message shows the source line behind one space, so the caret stands one character
    // further right than the column: column 5 in RNG 3 has five characters before it. A tab counts
    // as one column and is copied into the caret's line, which keeps the caret under its word on
    // screen. In the tab case zork is at column 12, after two tabs and nine other characters.
    std::string err;
  };
  // Repeat joins its copies with spaces, so 122 of them make 122 + 121 = 243 characters; with 7
  // before and 5 after that is 255. The bad word zz starts after 7 + 243 + 1 = 251 characters, so
  // the last case expects column 252.
  const std::string line255 = "BTN S1 " + Repeat("a", 122) + " zz q";
  ASSERT_EQ(line255.size(), 255u);
  // The macros that call themselves are cut off by the limit of 127 bytes for a button. Each level
  // of LOOP=a LOOP adds one byte, so 127 levels fit and the a of the 128th, at column 6, is one
  // too many: hence 127 times, then one more note. PING and PONG reach the same depth with the
  // middle folded: 4 notes, 120 left out, 4 more, 128 in all, ending at the b in PONG because the
  // even levels are PONG's.
  const Case cases[] = {
      {"a\n",
       {},
       1,
       "t.k7r:1:1: error: Device ID or Command Function Expected\n"
       " a\n"
       " ^\n"},
      {"RNG 3\n",
       {},
       1,
       "t.k7r:1:5: error: Illegal Analog Type for Device Specified\n"
       " RNG 3\n"
       "     ^\n"},
      {"BTN S1 /A a\n",
       {},
       1,
       "t.k7r:1:8: error: /A Only Works With Stick Buttons\n"
       " BTN S1 /A a\n"
       "        ^\n"},
      {"BTN S1 /O a /H b\n",
       {},
       1,
       "t.k7r:1:13: error: /H Code Found In /I String\n"
       " BTN S1 /O a /H b\n"
       "             ^\n"},
      {"BTN S1 /O /H a\n",
       {},
       1,
       "t.k7r:1:11: error: /H Code In /I or /O String\n"
       " BTN S1 /O /H a\n"
       "           ^\n"},
      {"BTN S1 /U /H a\n",
       {},
       1,
       "t.k7r:1:11: error: /H Code In UMD String\n"
       " BTN S1 /U /H a\n"
       "           ^\n"},
      {"BTN MT /H a\n",
       {},
       1,
       "t.k7r:1:8: error: /H Code in BTN MT String\n"
       " BTN MT /H a\n"
       "        ^\n"},
      {"BTN S1 /R a\n",
       {},
       1,
       "t.k7r:1:8: error: /R Codes Must Have /P Codes)\n"
       " BTN S1 /R a\n"
       "        ^\n"},
      {"BTN S1 /N\n",
       {},
       1,
       "t.k7r:1:10: error: A Character Must Follow a /N Command\n"
       " BTN S1 /N\n"
       "          ^\n"},
      {"BTN S1 RAW ( #00 )\n",
       {},
       1,
       "t.k7r:1:14: error: Can't Use #00 for Raw Data\n"
       " BTN S1 RAW ( #00 )\n"
       "              ^\n"},
      {"BTN S1 { a DLY }\n",
       {},
       1,
       "t.k7r:1:8: error: Illegal Character or Missing \"}\"\n"
       " BTN S1 { a DLY }\n"
       "        ^\n"
       "t.k7r:1:12: note: \"}\" expected here\n"
       " BTN S1 { a DLY }\n"
       "            ^\n"},
      {"BTN S1 /H BTN\n",
       {},
       1,
       "t.k7r:1:11: error: Illegal Hold Code\n"
       " BTN S1 /H BTN\n"
       "           ^\n"},
      {"BTN S1 RAW ( a )\n",
       {},
       1,
       "t.k7r:1:14: error: Illegal Raw Data Code\n"
       " BTN S1 RAW ( a )\n"
       "              ^\n"},
      {"BTN S1 RPT (3) BTN\n",
       {},
       1,
       "t.k7r:1:16: error: Illegal/Empty Repeat Group\n"
       " BTN S1 RPT (3) BTN\n"
       "                ^\n"},
      {"BTN JSX a\n",
       {},
       1,
       "t.k7r:1:9: error: Invalid Button ID\n"
       " BTN JSX a\n"
       "         ^\n"},
      {"BTN S1 DLY 5\n",
       {},
       1,
       "t.k7r:1:8: error: Invalid Delay Specification\n"
       " BTN S1 DLY 5\n"
       "        ^\n"
       "t.k7r:1:12: note: \"(\" and the count expected here\n"
       " BTN S1 DLY 5\n"
       "            ^\n"},
      // The count is read on past the line's end: the error stays with the DLY.
      {"BTN S1 DLY 10\nBTN S2 a\n",
       {},
       1,
       "t.k7r:1:8: error: Invalid Delay Specification\n"
       " BTN S1 DLY 10\n"
       "        ^\n"
       "t.k7r:1:12: note: \"(\" and the count expected here\n"
       " BTN S1 DLY 10\n"
       "            ^\n"},
      {"BTN S1 DLY ( x )\n",
       {},
       1,
       "t.k7r:1:8: error: Invalid Delay Specification\n"
       " BTN S1 DLY ( x )\n"
       "        ^\n"
       "t.k7r:1:14: note: the count expected here\n"
       " BTN S1 DLY ( x )\n"
       "              ^\n"},
      {"BTN S1 { a b\nBTN S2 c\n",
       {},
       1,
       "t.k7r:1:8: error: Illegal Character or Missing \"}\"\n"
       " BTN S1 { a b\n"
       "        ^\n"
       "t.k7r:2:1: note: \"}\" expected here\n"
       " BTN S2 c\n"
       " ^\n"},
      // A word that is nearly a key or a macro name.
      {"BTN S1 ESCP\n",
       {},
       1,
       "t.k7r:1:8: error: Device ID or Command Function Expected\n"
       " BTN S1 ESCP\n"
       "        ^\n"
       "t.k7r:1:8: note: did you mean ESC?\n"
       " BTN S1 ESCP\n"
       "        ^\n"},
      {"USE MTYPE TRUE\n",
       {},
       1,
       "t.k7r:1:11: error: Invalid Mouse Driver ID\n"
       " USE MTYPE TRUE\n"
       "           ^\n"},
      {"RATE\n",
       {},
       1,
       "t.k7r:1:5: error: Invalid Rate Parameter\n"
       " RATE\n"
       "     ^\n"},
      {"BTN S1 RPT 3 a\n",
       {},
       1,
       "t.k7r:1:8: error: Invalid Repeat Count\n"
       " BTN S1 RPT 3 a\n"
       "        ^\n"
       "t.k7r:1:12: note: \"(\" and the count expected here\n"
       " BTN S1 RPT 3 a\n"
       "            ^\n"},
      {"BTN S1 RAW #11\n",
       {},
       1,
       "t.k7r:1:12: error: Left Parenthesis Expected\n"
       " BTN S1 RAW #11\n"
       "            ^\n"},
      {"BTN S1 /U a /M b\n",
       {},
       1,
       "t.k7r:1:17: error: Missing /D Strings\n"
       " BTN S1 /U a /M b\n"
       "                 ^\n"},
      {"BTN S1 /U a /D b\n",
       {},
       1,
       "t.k7r:1:13: error: Missing /M Strings\n"
       " BTN S1 /U a /D b\n"
       "             ^\n"},
      {"BTN S1 /I a\n",
       {},
       1,
       "t.k7r:1:12: error: Missing /O Strings\n"
       " BTN S1 /I a\n"
       "            ^\n"},
      {"JSY 2 4 a b c\n",
       {},
       1,
       "t.k7r:1:14: error: Missing Character In Analog Statement\n"
       " JSY 2 4 a b c\n"
       "              ^\n"},
      {"JSX 1 a\n",
       {},
       1,
       "t.k7r:1:7: error: Missing Numeric Value In Analog Statement\n"
       " JSX 1 a\n"
       "       ^\n"},
      {"BTN S1 ( a b\n",
       {},
       1,
       "t.k7r:1:8: error: Missing Right Parentheses\n"
       " BTN S1 ( a b\n"
       "        ^\n"
       "t.k7r:1:13: note: \")\" expected here\n"
       " BTN S1 ( a b\n"
       "             ^\n"},
      {"BTN S1 a\nBTN S2 ( a b\n\nBTN S3 c\n",
       {},
       1,
       "t.k7r:2:8: error: Missing Right Parentheses\n"
       " BTN S2 ( a b\n"
       "        ^\n"
       "t.k7r:4:1: note: \")\" expected here\n"
       " BTN S3 c\n"
       " ^\n"},
      {"RATE 32768\n",
       {},
       1,
       "t.k7r:1:6: error: Number Exceeds 32767\n"
       " RATE 32768\n"
       "      ^\n"},
      {"JSX 1 256 a b c\n",
       {},
       1,
       "t.k7r:1:7: error: Numeric Value Too Large In Analog Statement\n"
       " JSX 1 256 a b c\n"
       "       ^\n"},
      {"BTN S5 /T a\n",
       {},
       1,
       "t.k7r:1:12: error: Second Toggle Definition is Missing\n"
       " BTN S5 /T a\n"
       "            ^\n"},
      {"USE FOO\n",
       {},
       1,
       "t.k7r:1:5: error: Unrecognized USE Option\n"
       " USE FOO\n"
       "     ^\n"},
      {"BTN S1 /O a\nBTN S2 b\n",
       {},
       1,
       "t.k7r:2:1: error: Missing /I Strings\n"
       " BTN S2 b\n"
       " ^\n"},
      {"THR 1 3\nx\n",
       {},
       1,
       "t.k7r:2:1: error: Missing Numeric Value In Analog Statement\n"
       " x\n"
       " ^\n"},
      {"BTN S1 RAW ( #11\n\na\n",
       {},
       1,
       "t.k7r:1:12: error: Right Parenthesis Expected\n"
       " BTN S1 RAW ( #11\n"
       "            ^\n"
       "t.k7r:3:1: note: \")\" expected here\n"
       " a\n"
       " ^\n"},
      {"BTN S5 /T a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a "
       "a a a a a a a a a a a a a a a a a a a a a a \n/T a a a a a a a a a a a a a a a a a a a a a "
       "a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a \n/T c\n",
       {},
       1,
       "t.k7r:3:4: error: Single Button Exceeds 127 Bytes\n"
       " /T c\n"
       "    ^\n"},
      {"BTN S1 /T a /T b /T c\nBTN S2 /T a /T b /T c\nBTN S3 /T a /T b /T c\nBTN S4 /T a /T b /T "
       "c\nBTN S5 /T a /T b /T c\nBTN S6 /T a /T b /T c\nBTN TG1 /T a /T b /T c\nBTN TG2 /T a /T b "
       "/T c\nBTN H1U /T a /T b /T c\n\n",
       {},
       1,
       "t.k7r:9:19: error: Too Many Multiple Toggles\n"
       " BTN H1U /T a /T b /T c\n"
       "                   ^\n"},
      {"BTN S5\n/T a /T a /T a /T a /T a /T a /T a /T a\n/T a /T a /T a /T a /T a /T a /T a /T "
       "a\n/T a /T a /T a /T a /T a /T a /T a /T a\n/T a /T a /T a /T a /T a /T a /T a /T a\n/T a "
       "/T a /T a /T a /T a /T a /T a /T a\n/T a /T a /T a /T a /T a /T a /T a /T a\n/T a /T a /T "
       "a /T a /T a /T a /T a /T a\n/T a /T a /T a /T a /T a /T a /T a /T a\n/T a\n",
       {},
       1,
       "t.k7r:10:1: error: Too Many Toggles\n"
       " /T a\n"
       " ^\n"},
      {"MDEF M\nBTN S1 PING\n",
       {{"M.M7R", "PING=a PONG\nPONG=b PING\n"}},
       1,
       "t.k7r:2:8: error: Single Button Exceeds 127 Bytes\n"
       " BTN S1 PING\n"
       "        ^\n"
       "M.M7R:1:8: note: in macro PING defined here\n"
       " PING=a PONG\n"
       "        ^\n"
       "M.M7R:2:8: note: in macro PONG defined here\n"
       " PONG=b PING\n"
       "        ^\n"
       "M.M7R:1:8: note: in macro PING defined here\n"
       " PING=a PONG\n"
       "        ^\n"
       "M.M7R:2:8: note: in macro PONG defined here\n"
       " PONG=b PING\n"
       "        ^\n"
       "M.M7R:1:8: note: in 120 more macro expansions from here\n"
       " PING=a PONG\n"
       "        ^\n"
       "M.M7R:1:8: note: in macro PING defined here\n"
       " PING=a PONG\n"
       "        ^\n"
       "M.M7R:2:8: note: in macro PONG defined here\n"
       " PONG=b PING\n"
       "        ^\n"
       "M.M7R:1:8: note: in macro PING defined here\n"
       " PING=a PONG\n"
       "        ^\n"
       "M.M7R:2:6: note: in macro PONG defined here\n"
       " PONG=b PING\n"
       "      ^\n"},
      {"MDEF NONE\n",
       {},
       1,
       "t.k7r:1:6: error: Macro Definition File Not Found\n"
       " MDEF NONE\n"
       "      ^\n"},
      {"MDEF M\nBTN S1 a\n",
       {{"M.M7R",
         "OK=a\nLONG=b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b "
         "b b b b b b \n"}},
       1,
       "M.M7R:2:6: error: Macro Definition Exceed 80 Characters\n"
       " LONG=b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b b "
       "b b b \n"
       "      ^\n"
       "t.k7r:1:6: note: macro file read here\n"
       " MDEF M\n"
       "      ^\n"},
      {"MDEF M\n",
       {{"M.M7R", "REM names\n  BTN = x\n"}},
       1,
       "M.M7R:2:3: error: Macro Name 'BTN' Is Invalid\n"
       "   BTN = x\n"
       "   ^\n"
       "t.k7r:1:6: note: macro file read here\n"
       " MDEF M\n"
       "      ^\n"},
      {"MDEF M\nBTN S1 TWO\n",
       {{"M.M7R", "TWO=a ONE\nONE=b\tc #00\n"}},
       1,
       "t.k7r:2:8: error: Can't Use #00 for Raw Data\n"
       " BTN S1 TWO\n"
       "        ^\n"
       "M.M7R:1:7: note: in macro TWO defined here\n"
       " TWO=a ONE\n"
       "       ^\n"
       "M.M7R:2:9: note: in macro ONE defined here\n"
       " ONE=b\tc #00\n"
       "      \t  ^\n"},
      {"MDEF M\nBTN S1 LOOP\n",
       {{"M.M7R", "LOOP=a LOOP\n"}},
       1,
       "t.k7r:2:8: error: Single Button Exceeds 127 Bytes\n"
       " BTN S1 LOOP\n"
       "        ^\n"
       "M.M7R:1:8: note: in macro LOOP defined here, 127 times\n"
       " LOOP=a LOOP\n"
       "        ^\n"
       "M.M7R:1:6: note: in macro LOOP defined here\n"
       " LOOP=a LOOP\n"
       "      ^\n"},
      {"\tBTN  S1\ta zork\n",
       {},
       1,
       "t.k7r:1:12: error: Device ID or Command Function Expected\n"
       " \tBTN  S1\ta zork\n"
       " \t       \t  ^\n"},
      {line255 + "\n",
       {},
       1,
       "t.k7r:1:252: error: Device ID or Command Function Expected\n"
       " " +
           line255 +
           "\n"
           " " +
           std::string(251, ' ') + "^\n"},
  };
  for (const auto& c : cases) {
    // Names the source in a failure report, as the messages alone do not tell which case ran.
    SCOPED_TRACE(c.source);
    dir_.Write("t.k7r", c.source);
    for (const auto& [name, text] : c.files) dir_.Write(name, text);
    const auto r = K7rload("--compile t.k7r --output t.bin");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "t.bin"));
  }
}

// The original words for scripts that read them, the located ones by default; the file a
// file error concerns is named.
TEST_F(CompileOnlyTest, DiagnosticsOriginalGivesTheScreensText) {
  dir_.Write("jet1.k7r", "REM a comment\nBTN S1 a\nMDEF FLIGHT\nBTN S2 FIRE\n");
  dir_.Write("FLIGHT.M7R", "FIRE=CTL f zork\n");
  auto r = K7rload("--compile jet1 --diagnostics=original");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR at line 4: Device ID or Command Function Expected\n");
  r = K7rload("--compile jet1 --diagnostics=located");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "jet1.k7r:4:8: error: Device ID or Command Function Expected\n"
            " BTN S2 FIRE\n"
            "        ^\n"
            "FLIGHT.M7R:1:12: note: in macro FIRE defined here\n"
            " FIRE=CTL f zork\n"
            "            ^\n");

  dir_.Write("ok.k7r", "EOF\n");
  // The file is named as it was given, and the system's own reason follows the DOS text. The
  // status is the same 3 as with the original wording.
  r = K7rload("--compile ok --output nodir/out.bin");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "nodir/out.bin: error: Path Not Found: No such directory\n");
  std::filesystem::create_directories(dir_.Path() / "MAC.M7R");
  dir_.Write("usemac.k7r", "\nMDEF MAC\n");
  r = K7rload("--compile usemac");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err,
            "MAC.M7R: error: Disk/Directory Full or File is Write-Protected: is a directory\n");
  EXPECT_EQ(K7rload("--compile nope").err, "k7rload: error: Can't Find NOPE.K7R\n");
  EXPECT_EQ(K7rload("--compile").err, "k7rload: error: No .K7R File Specified\n");
  // Comes last, as with this link in place even ok.k7r no longer compiles.
  ASSERT_EQ(::symlink("/dev/zero", (dir_.Path() / "CV.CFG").c_str()), 0);
  r = K7rload("--compile ok");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(
      r.err,
      "CV.CFG: error: Disk/Directory Full or File is Write-Protected: is not a regular file\n");
}

}  // namespace
}  // namespace stick_compiler::testing
