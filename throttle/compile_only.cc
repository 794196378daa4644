#include "throttle/compile_only.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/error_reporter.h"
#include "console/io_error_text.h"
#include "console/message_file_name.h"
#include "console/ports.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "throttle/throttle_compiler.h"

namespace throttle {
namespace {

// Nobody types at a compile without a screen.
class NoKeys : public console::KeySource {
 public:
  bool Pending() override { return false; }
  bool WaitPendingUntil(std::int64_t) override { return false; }
  int Read() override { throw std::logic_error("compile-only mode reads no keys"); }
};

constexpr int kCompileFailed = 1;

void WriteImage(const std::string& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) platform::ThrowFileError(errno, "create " + path, true);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      platform::ThrowFileError(e, "write " + path, true);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) platform::ThrowFileError(errno, "close " + path, true);
}

}  // namespace

int CompileOnlyMain(const platform::CommandLine& cl, std::ostream& out, std::ostream& err) {
  console::ThrottleSize size;
  if (const auto memory = cl.Value("memory")) {
    if (*memory == "128") {
      size.ThrottleImageLast = 124;
    } else if (*memory == "256") {
      size.ThrottleImageLast = 252;
    } else {
      err << "svqload: --memory must be 128 or 256\n";
      return kCompileFailed;
    }
    size.ThrottleSizeOpen = false;
  }
  const auto output = cl.Value("output");
  if (output && output->empty()) {
    err << "svqload: --output needs a file name\n";
    return kCompileFailed;
  }

  console::ErrorReporter reporter(console::ErrorReporter::Keep::Last);
  NoKeys keys;
  ThrottleCompiler compiler(reporter, keys);
  compiler.size = size;

  std::string sourceName = platform::UpperCase(cl.Param(1));
  if (sourceName.empty()) reporter.ReportError("No .ADV File Specified");
  if (sourceName.find('.') == std::string::npos) sourceName += ".ADV";
  if (!reporter.ErrorFlag && !platform::FileExists(sourceName))
    reporter.ReportError("Can't Find " + sourceName);
  if (reporter.ErrorFlag) {
    err << reporter.ResultLine1 << '\n';
    return kCompileFailed;
  }

  try {
    reporter.Compiling = true;
    compiler.CompileThrottleSource(sourceName);
    reporter.Compiling = false;
    if (!reporter.ErrorFlag) compiler.BuildThrottleImage();
    if (reporter.ErrorFlag) {
      err << reporter.ResultLine1 << '\n';
      return kCompileFailed;
    }
    const auto image = compiler.ThrottleImage().first(
        static_cast<std::size_t>(compiler.ThrottleImageLast() + 1));
    if (output) WriteImage(*output, image);
  } catch (const platform::RunError& e) {
    reporter.ReportError(console::IoErrorText(e.Code(), console::Tool::Throttle));
    err << reporter.ResultLine1 << '\n';
    return e.Code();
  }
  out << console::MessageFileName(sourceName) << " Used " << compiler.FillIndex() + 3 << " of "
      << compiler.ThrottleImageLast() + 4 << " Available Bytes\n";
  return 0;
}

}  // namespace throttle
