// The platform's text reader over a file of arbitrary bytes: the lines it gives must be the
// lines of the independent model (line ends, a last line without one, the 255-character cut),
// ReadTextLines must agree with a ReadLine loop, and AtEnd must tell the truth at every line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/text_model.h"
#include "platform/dos_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto& dir = fuzz::ScratchDir::ForProcess();
  dir.Clear();
  const std::string path = dir.Write("TEXT.TXT", bytes);

  const std::vector<std::string> expected = fuzz::ExpectedLines(bytes);
  const std::vector<std::string> all = platform::ReadTextLines(path);
  std::size_t first = 0;
  while (first < all.size() && first < expected.size() && all[first] == expected[first]) ++first;
  FUZZ_CHECK(all == expected, "ReadTextLines gave " + std::to_string(all.size()) +
                                  " lines, the model " + std::to_string(expected.size()) +
                                  "; first difference at line " + std::to_string(first));

  platform::TextFileReader reader(path);
  std::string line;
  for (std::size_t i = 0; i <= expected.size(); ++i) {
    const bool atEnd = reader.AtEnd();
    FUZZ_CHECK(atEnd == (i == expected.size()), "AtEnd wrong before line " + std::to_string(i));
    const bool got = reader.ReadLine(line);
    FUZZ_CHECK(got == !atEnd, "ReadLine and AtEnd disagree at line " + std::to_string(i));
    if (got) FUZZ_CHECK(line == expected[i], "line " + std::to_string(i) + " differs");
  }
  FUZZ_CHECK(!reader.ReadLine(line), "a line after the end");
  reader.Close();
  return 0;
}
