#include "app/run_error_line.h"

#include "platform/dos_files.h"
#include "platform/shown_text.h"

namespace app {
namespace {

// The name as the user would type it: without the "./" the tools put in front, and with the
// characters a terminal line cannot show as themselves made visible.
std::string ShownName(const std::string& path) {
  return platform::ShownText(path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

bool Writing(const platform::RunError& e) {
  const std::string what = e.what();
  for (const char* op : {"create ", "write ", "flush ", "rename "})
    if (what.rfind(op, 0) == 0) return true;
  return false;
}

std::string Advice(const platform::RunError& e, const std::string& name) {
  switch (e.Code()) {
    case platform::kPathNotFound:
      if (!platform::FitsOneRecordLine(e.File()))
        return "rename the file: a record cannot hold a name with a line end";
      return {};
    case platform::kAccessDenied:
      if (Writing(e)) return "you need write access to its directory";
      return "it must be a regular file you may read";
    case platform::kDiskWrite:
      return "free some space on the disk and run again";
    case platform::kWriteProtected:
      return "the file system is read-only: run from a directory you may write";
    case platform::kInvalidNumber:
      return "delete " + name + " to start afresh";
    default:
      return {};
  }
}

}  // namespace

std::string RunErrorLine(const std::string& program, platform::Tool tool,
                         const platform::RunError& error) {
  std::string line = program + ": ";
  std::string name;
  if (!error.File().empty()) {
    name = ShownName(error.File());
    line += name + ": ";
  }
  line += platform::IoErrorText(error.Code(), tool) + " (" + std::to_string(error.Code()) + ")";
  // What the system said: the DOS code alone cannot tell a missing file from a planted link.
  if (!error.Cause().empty()) line += ": " + error.Cause();
  if (name.empty()) return line;
  if (const std::string advice = Advice(error, name); !advice.empty()) line += "; " + advice;
  return line;
}

std::string RunErrorLine(const std::string& program, platform::Tool tool, int code) {
  return program + ": " + platform::IoErrorText(code, tool) + " (" + std::to_string(code) + ")";
}

}  // namespace app
