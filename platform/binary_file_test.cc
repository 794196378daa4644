/*
 * Writes files into a scratch directory and checks both the bytes that land there and the DOS code
 * of each provoked failure.
 */
#include "platform/binary_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/run_error.h"
#include "testing/scratch_dir.h"

namespace platform {
namespace {

class WriteBinaryFileTest : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Turns the outcome into a number so that cases fit in a table: the code of the RunError, or 0
  // when the write succeeds.
  int CodeOfWriting(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    try {
      WriteBinaryFile(path, bytes);
    } catch (const RunError& e) {
      return e.Code();
    }
    return 0;
  }

  test_support::ScratchDir scratch_{"binary_file_test"};
  // Must stay below scratch_, since members are initialized in order of declaration.
  const std::string dir_ = scratch_.path();
};

TEST_F(WriteBinaryFileTest, WritesEveryByteAndReplacesALongerFile) {
  const std::string path = dir_ + "/IMAGE.BIN";
  std::vector<std::uint8_t> bytes(3000);
  // As 7 is odd, i * 7 modulo 256 runs through all byte values every 256 steps.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  bytes[10] = 0x00;
  bytes[11] = 0x1A;  // no text-mode end mark stops it
  WriteBinaryFile(path, bytes);
  EXPECT_EQ(Read(path), bytes);

  const std::vector<std::uint8_t> shorter = {0xF5, 0x0D, 0x0A};
  WriteBinaryFile(path, shorter);
  EXPECT_EQ(Read(path), shorter);
}

TEST_F(WriteBinaryFileTest, FailuresCarryTheirDosCodes) {
  std::filesystem::create_directory(dir_ + "/folder");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir_ + "/missing/IMAGE.BIN", kPathNotFound},  // as DOS says it, for both tools
      {dir_ + "/folder", kAccessDenied},
      {"/dev/full", kDiskWrite},
  };
  // The three cases fail at different points: the first two when opening, while /dev/full opens
  // normally and refuses the write with ENOSPC.
  for (const auto& c : cases) EXPECT_EQ(CodeOfWriting(c.path, {1, 2, 3}), c.code) << c.path;
}

}  // namespace
}  // namespace platform
