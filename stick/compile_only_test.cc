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

struct RunResult {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The real k7rload binary, run in `dir` as a user would run it.
class CompileOnlyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("LOADERS_BUILD_DIR");
    if (!build) GTEST_SKIP() << "LOADERS_BUILD_DIR is not set (run through ctest)";
    binary_ = std::filesystem::path(build) / "stick" / "k7rload";
    if (!std::filesystem::exists(binary_)) GTEST_SKIP() << "k7rload is not built";
  }

  RunResult K7rload(const std::string& args) {
    const auto errFile = dir_.Path() / ".stderr";
    const std::string cmd = "cd '" + dir_.Path().string() + "' && timeout 60 '" + binary_.string() + "' " +
                            args + " 2>'" + errFile.string() + "' </dev/null";
    RunResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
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
  const auto r = K7rload("'games\\hbx.k7r' Q --output=o.bin 1 --compile");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "HBX.K7R Used 127 of 1024 Available Bytes\n");
  const Bytes img = Output("o.bin");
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
    const auto r = K7rload("--compile bad.k7r --output never.bin");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "never.bin"));
  }
  EXPECT_EQ(K7rload("--compile nope").err, "ERROR: Can't Find NOPE.K7R\n");
  EXPECT_EQ(K7rload("--compile nope").status, 1);
  EXPECT_EQ(K7rload("--compile").err, "ERROR: No .K7R File Specified\n");
}

TEST_F(CompileOnlyTest, OutOfMemoryHasNoLineOfItsOwn) {
  std::string s;
  const char* names[] = {"S1", "S2", "S3", "S4", "S5", "S6", "TG1", "TG2", "H1U", "H1D"};
  for (const char* n : names) s += std::string("BTN ") + n + " " + Repeat("a", 100) + "\n";
  dir_.Write("big.k7r", s);
  const auto r = K7rload("--compile big");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Out of Memory at Line 9\n");
}

TEST_F(CompileOnlyTest, FileErrorsExitWithTheirCode) {
  // A directory is found by name but cannot be read: DOS code 5.
  std::filesystem::create_directories(dir_.Path() / "dir.k7r");
  auto r = K7rload("--compile dir.k7r");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "ERROR at line 0: Disk/Directory Full or File is Write-Protected\n");

  std::filesystem::create_directories(dir_.Path() / "MAC.M7R");
  dir_.Write("usemac.k7r", "\nMDEF MAC\n");
  r = K7rload("--compile usemac");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "ERROR at line 2: Disk/Directory Full or File is Write-Protected\n");

  dir_.Write("ok.k7r", "EOF\n");
  r = K7rload("--compile ok --output nodir/out.bin");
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
  EXPECT_EQ(cr.out.substr(cr.out.find(' ')), crlf.out.substr(crlf.out.find(' ')));
  EXPECT_GT(Output("cr.bin").size(), 20u);
}

// A device or FIFO never ends or never starts; it is refused at once as a DOS program would
// have been refused a device it cannot read as a file (5).
TEST_F(CompileOnlyTest, InputsThatAreNotRegularFilesAreRefused) {
  const auto at = [&](const char* name) { return (dir_.Path() / name).string(); };
  ASSERT_EQ(::symlink("/dev/zero", at("Z.K7R").c_str()), 0);
  ASSERT_EQ(::mkfifo(at("FIFO.K7R").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(at("PIPE.M7R").c_str(), 0644), 0);
  dir_.Write("usepipe.k7r", "\nMDEF PIPE\n");
  dir_.Write("ok.k7r", "EOF\n");
  struct Case {
    const char* args;
    std::string err;
  } cases[] = {
      {"--compile Z", "ERROR at line 0: Disk/Directory Full or File is Write-Protected\n"},
      {"--compile fifo", "ERROR at line 0: Disk/Directory Full or File is Write-Protected\n"},
      {"--compile usepipe", "ERROR at line 2: Disk/Directory Full or File is Write-Protected\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = K7rload(c.args);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, c.err);
  }
  ASSERT_EQ(::symlink("/dev/zero", at("CV.CFG").c_str()), 0);
  const auto r = K7rload("--compile ok");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "ERROR: Disk/Directory Full or File is Write-Protected\n");
}

}  // namespace
}  // namespace stick_compiler::testing
