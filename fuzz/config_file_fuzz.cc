// Both CV.CFG readers over a file of arbitrary bytes. What they read must equal the defaults,
// then the parser applied to each line of the independent text model, then the derived fields;
// the stick reader's HBX flag must be set exactly when some line left the throttle type at 1.
// Reading never fails on a readable file, whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/tool_config.h"
#include "fuzz/config_compare.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/text_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto& dir = fuzz::ScratchDir::ForProcess();
  dir.Clear();
  // The readers find the file without regard to case; a lower-case name proves it too.
  dir.Write(size % 2 ? "cv.cfg" : "CV.CFG", bytes);

  config::ToolConfig plainModel, stickModel;
  plainModel.SetDefaults();
  stickModel.SetDefaults();
  bool hbxModel = false;
  for (const std::string& line : fuzz::ExpectedLines(bytes)) {
    config::ParseConfigLine(plainModel, line);
    config::ParseStickConfigLine(stickModel, line);
    if (stickModel.ThrottleType == 1) hbxModel = true;
  }
  plainModel.ComputeDerived();
  stickModel.ComputeDerived();

  config::ToolConfig plain, stick;
  bool hbx = false;
  config::ReadConfig(plain, dir.path());
  config::ReadStickConfig(stick, hbx, dir.path());

  FUZZ_CHECK(fuzz::ConfigDifference(plain, plainModel).empty(),
             fuzz::ConfigDifference(plain, plainModel));
  FUZZ_CHECK(fuzz::ConfigDifference(stick, stickModel).empty(),
             fuzz::ConfigDifference(stick, stickModel));
  FUZZ_CHECK(hbx == hbxModel, "HBX flag " + std::to_string(hbx));
  return 0;
}
