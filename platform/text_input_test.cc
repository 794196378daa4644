// What the text reader accepts as input: regular files only, checked without blocking, line
// ends of every kind, and a pending signal noticed inside any read loop.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/read_interrupt.h"
#include "platform/run_error.h"
#include "testing/run_error_code.h"
#include "testing/scratch_dir.h"

namespace platform {
namespace {

class TextInput : public ::testing::Test {
 protected:
  void TearDown() override { SetReadInterruptCheck(nullptr); }
  std::string Write(const std::string& rel, const std::string& text) {
    return scratch_.Write(rel, text);
  }
  test_support::ScratchDir scratch_{"text_input_test"};
  const std::string dir_ = scratch_.path();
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

TEST_F(TextInput, LineEndsAndLongLinesAcrossTheReadBlocks) {
  // 655 lines of 100 bytes put the next line's CR on the last byte of the first 64 KiB block.
  std::string filler;
  for (int i = 0; i < 655; ++i) filler += std::string(99, 'x') + "\n";
  ASSERT_EQ(filler.size(), 65500u);
  const std::string y(35, 'y');
  struct Case {
    std::string tail;
    std::vector<std::string> lines;
  } cases[] = {
      {y + "\r\n" + std::string(300, 'z') + "\rend", {y, std::string(255, 'z'), "end"}},
      {y + "\rw\n", {y, "w"}},
      {y + "\r", {y}},
      {std::string(40, 'y') + "\n", {std::string(40, 'y')}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want(655, std::string(99, 'x'));
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(ReadTextLines(Write("blocks.k7r", filler + c.tail)), want) << c.tail.size();
  }
  // A line of 300 000 characters spans blocks and keeps its first 255.
  EXPECT_EQ(ReadTextLines(Write("wide.k7r", std::string(300000, 'q') + "\nnext")),
            (std::vector<std::string>{std::string(255, 'q'), "next"}));
}

// The reader takes 64 KiB at a time and hands lines out where they lie: a line end split by a
// block's end, a line longer than a block, a last line without an end and a NUL byte read as
// one line each, the same through ReadLine and ReadLineView.
TEST_F(TextInput, LinesAcrossTheReadersBlocks) {
  constexpr std::size_t kBlock = 64 * 1024;
  const std::string fill(kBlock - 3, 'f');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {fill + "ab\r\nc", {std::string(255, 'f'), "c"}},  // CR last in the block, LF first
      {"x\n" + std::string(kBlock - 3, 'g') + "\r\ry", {"x", std::string(255, 'g'), "", "y"}},
      {std::string(kBlock - 1, 'h') + "\r", {std::string(255, 'h')}},
      {"a\n" + std::string(3 * kBlock, 'i') + "\nb", {"a", std::string(255, 'i'), "b"}},
      {std::string("n\0l\r\n", 5) + std::string(kBlock - 5, ' ') + "\n",
       {std::string("n\0l", 3), std::string(255, ' ')}},
  };
  for (const auto& c : cases) {
    const std::string p = Write("block.k7r", c.text);
    std::vector<std::string> viewed;
    {
      TextFileReader r(p);
      std::string_view line;
      while (r.ReadLineView(line)) {
        viewed.emplace_back(line);
        // 32 bytes past the line may be read, whatever they hold.
        volatile char past = line.data()[line.size() + TextFileReader::kLineSlack - 1];
        (void)past;
      }
      EXPECT_TRUE(r.AtEnd());
    }
    EXPECT_EQ(viewed, c.lines);
    EXPECT_EQ(ReadTextLines(p), c.lines);
  }
}

// Lines of every length up to past the reader's quick look at 64 characters and past 255,
// every kind of line end, NUL bytes and line ends next to each other, over several blocks so
// that lines meet the blocks' ends at every place: read as a plain split of the text reads
// them (CR LF, LF or a CR alone end a line; the first 255 characters kept).
TEST_F(TextInput, LinesOfEveryLengthAsAPlainSplitReadsThem) {
  std::mt19937 rng(7);
  const std::vector<std::string> ends = {"\n", "\r\n", "\r", "\n\r", "\r\r\n"};
  std::string text;
  while (text.size() < 3 * 64 * 1024 + 500) {
    const std::size_t size = rng() % 4 == 0 ? rng() % 300 : rng() % 70;
    for (std::size_t i = 0; i < size; ++i) text += rng() % 16 == 0 ? '\0' : "ab \t"[rng() % 4];
    text += ends[rng() % ends.size()];
  }
  text += "last";
  std::vector<std::string> want;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      want.push_back(line.substr(0, 255));
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  want.push_back(line);
  const std::string p = Write("lengths.k7r", text);
  TextFileReader r(p);
  std::vector<std::string> got;
  std::string_view view;
  while (r.ReadLineView(view)) got.emplace_back(view);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << i;
  EXPECT_EQ(ReadTextLines(p), want);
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
  {
    // One look when a line starts and one after every 4096 characters of it.
    const std::string p =
        Write("exact.adv", std::string(8192, 'x') + "\n" + std::string(4095, 'x') + "\n");
    g_checks = 0, g_throwAt = -1;
    TextFileReader r(p);
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(g_checks, 3);
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(g_checks, 4);
  }
  SetReadInterruptCheck(nullptr);
  const std::string p = Write("free.adv", "one\n");
  EXPECT_EQ(ReadTextLines(p), std::vector<std::string>{"one"});
}

}  // namespace
}  // namespace platform
