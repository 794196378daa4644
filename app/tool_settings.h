#pragma once
// The command line read once, through the tool's option table, into what each part of the
// program needs: the mode, the parameters, the compile's outputs, the throttle's memory and
// the link's options. Nothing else reads an option by its name.
#include <optional>
#include <string>
#include <vector>

#include "app/diagnostic_output.h"
#include "app/tool_options.h"
#include "link/link.h"

namespace app {

// What --compile (and --check FILE, which compiles as it does) is asked to write.
struct CompileSettings {
  std::optional<std::string> output;   // the image file
  std::optional<std::string> listing;  // the listing: a file, or "" for stdout
  DiagnosticStyle diagnostics = DiagnosticStyle::Located;
  // The throttle's memory, 128 or 256; nothing when not given (the stick has none).
  std::optional<int> memory;
};

struct ToolSettings {
  bool help = false;
  bool version = false;
  Mode mode = kRunMode;
  // The DOS parameters: FILE and what follows it, in order.
  std::vector<std::string> params;
  CompileSettings compile;
  std::string dumpImage;  // --dump IMAGE
  ledlink::LinkOptions link;

  // Parameter n counted from 1; empty when absent.
  std::string Param(std::size_t n) const {
    return n >= 1 && n <= params.size() ? params[n - 1] : std::string();
  }
};

// Throws platform::UsageError (the one line for stderr, without the program name) for what the
// table refuses, and for two modes at once, an option that does nothing in the mode given,
// and two options that would write one file. With --help or --version nothing but the table's
// own refusals is checked: they answer whatever else was given.
ToolSettings ReadSettings(const ToolDescription& tool, int argc, const char* const* argv);

}  // namespace app
