// How --dump takes its image file; what it prints of an image is the tools' own.
#include "app/image_dump.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "testing/scratch_dir.h"
#include "platform/unique_fd.h"

namespace app {
namespace {

struct DumpRun {
  int status = -1;
  std::string out, err;
  bool dumped = false;
  std::size_t bytes = 0;
};

DumpRun Dump(const std::string& path) {
  DumpRun r;
  const char* argv[] = {"k7rload", "--dump", path.c_str()};
  const ToolSettings settings = ReadSettings(StickDescription(), 3, argv);
  std::ostringstream out, err;
  r.status = DumpMain(
      "k7rload",
      [&](const std::vector<std::uint8_t>& bytes, const ToolSettings&, std::ostream&) {
        r.dumped = true;
        r.bytes = bytes.size();
        return std::string();
      },
      settings, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Only a regular file is read, and never much past the largest image: a device, a FIFO or a
// directory is refused at once with one line, a huge file is measured, not read.
TEST(DumpMain, ReadsOnlyARegularFileAndNoMoreOfItThanAnImageCanBe) {
  test_support::ScratchDir dir("image_dump_test");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  dir.Write("full.bin", std::string(1000, '\x37'));
  dir.Write("long.bin", std::string(1001, '\x37'));
  {
    const platform::UniqueFd fd(::open((dir / "sparse.bin").c_str(), O_WRONLY | O_CREAT, 0644));
    ASSERT_TRUE(fd.Valid());
    ASSERT_EQ(::ftruncate(fd.Get(), 2'000'000'000), 0);
  }
  struct Case {
    std::string path;
    int status;
    bool dumped;
    std::string err;  // a part of the one line, or empty for none
  } cases[] = {
      {dir / "full.bin", 0, true, ""},
      {dir / "long.bin", 1, false, "wrong length: 1001 bytes"},
      {dir / "sparse.bin", 1, false, "wrong length: 2000000000 bytes"},
      {dir.path(), 1, false, "(5): is a directory"},
      {dir / "fifo", 1, false, "(5): is not a regular file"},
      {"/dev/zero", 1, false, "(5): is not a regular file"},
      {dir / "missing.bin", 1, false, "File Not Found (2): No such file"},
  };
  for (const auto& c : cases) {
    const DumpRun r = Dump(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.dumped, c.dumped) << c.path;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.path;
      EXPECT_EQ(r.bytes, 1000u);
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

}  // namespace
}  // namespace app
