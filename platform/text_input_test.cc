// What the text reader accepts as input: regular files only, checked without blocking, line
// ends of every kind, and a pending signal noticed inside any read loop.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/dos_files.h"
#include "platform/read_interrupt.h"
#include "platform/run_error.h"
#include "testing/run_error_code.h"

namespace platform {
namespace {

class TextInput : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/text_input_test_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    SetReadInterruptCheck(nullptr);
    std::system(("rm -rf " + dir_).c_str());
  }
  std::string Write(const std::string& rel, const std::string& text) {
    const std::string p = dir_ + "/" + rel;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string dir_;
};

int CodeOf(const std::function<void()>& f) { return test_support::RunErrorCode(f); }

TEST_F(TextInput, DevicesAndFifosAreRefusedAtOnce) {
  ASSERT_EQ(::symlink("/dev/zero", (dir_ + "/Z.K7R").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/urandom", (dir_ + "/CV.CFG").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ + "/JET1.ADV").c_str(), 0644), 0);
  // A reader that blocks in open() or reads for ever ends the test binary instead of hanging.
  ::alarm(20);
  for (const std::string name : {"Z.K7R", "CV.CFG", "JET1.ADV"}) {
    SCOPED_TRACE(name);
    const std::string p = dir_ + "/" + name;
    EXPECT_EQ(CodeOf([&] { ReadTextLines(p); }), kAccessDenied);
    EXPECT_EQ(CodeOf([&] { TextFileReader r(p); }), kAccessDenied);
    EXPECT_EQ(CodeOf([&] { DosStampOf(p); }), kAccessDenied);
  }
  EXPECT_EQ(CodeOf([] { ReadTextLines("/dev/null"); }), kAccessDenied);
  ::alarm(0);
}

TEST_F(TextInput, ARegularFileIsReadWithBlockingReadsAgain) {
  const std::string p = Write("a.txt", "one\r\ntwo\r\n");
  TextFileReader r(p);
  std::string line;
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "one");
}

TEST_F(TextInput, EveryKindOfLineEndEndsALine) {
  const std::string p = Write("old.k7r", "a\rb\r\nc\n\rd\r\r\ne\r");
  EXPECT_EQ(ReadTextLines(p), (std::vector<std::string>{"a", "b", "c", "", "d", "", "e"}));
}

int g_checks = 0;
int g_throwAt = 0;
struct Stop {};
void CountingCheck() {
  if (++g_checks == g_throwAt) throw Stop{};
}

TEST_F(TextInput, APendingSignalIsNoticedBetweenAndInsideLines) {
  SetReadInterruptCheck(CountingCheck);
  {
    const std::string p = Write("lines.adv", "one\ntwo\nthree\n");
    g_checks = 0, g_throwAt = 2;
    TextFileReader r(p);
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_THROW(r.ReadLine(line), Stop);
  }
  {
    // One line of a megabyte: the loop that reads and drops its tail looks too.
    const std::string p = Write("long.adv", std::string(1 << 20, 'x'));
    g_checks = 0, g_throwAt = 3;
    TextFileReader r(p);
    std::string line;
    EXPECT_THROW(r.ReadLine(line), Stop);
  }
  SetReadInterruptCheck(nullptr);
  const std::string p = Write("free.adv", "one\n");
  EXPECT_EQ(ReadTextLines(p), std::vector<std::string>{"one"});
}

}  // namespace
}  // namespace platform
