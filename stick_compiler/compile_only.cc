#include "stick_compiler/compile_only.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "config/tool_config.h"
#include "console/error_reporter.h"
#include "console/io_error_text.h"
#include "console/message_file_name.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "stick_compiler/stick_compiler.h"

namespace stick_compiler {
namespace {

// No keyboard in a pipe: nobody can cut the compilation short.
class NoKeys : public console::KeySource {
 public:
  bool Pending() override { return false; }
  bool WaitPendingUntil(std::int64_t) override { return false; }
  int Read() override { throw std::logic_error("compile-only mode reads no keys"); }
};

// The heap overflow code of the original's run time: an internal error.
constexpr int kOutOfHeap = 203;

void WriteImage(const std::string& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ENOENT) throw platform::RunError(platform::kPathNotFound, "create " + path);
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

int Compile(const platform::CommandLine& cl, console::ErrorReporter& reporter,
            std::ostream& out) {
  NoKeys keys;
  config::ToolConfig cfg;
  StickCompiler compiler(reporter, keys, cfg);
  config::ReadStickConfig(cfg, compiler.HbxThrottle);

  std::string source = platform::UpperCase(cl.Param(1));
  if (source.empty()) {
    reporter.ReportError("No .K7R File Specified");
    return 1;
  }
  if (source.find('.') == std::string::npos) source = platform::Join(source, ".K7R");
  if (!platform::FileExists(source)) {
    reporter.ReportError("Can't Find " + source);
    return 1;
  }

  reporter.Compiling = true;
  compiler.FetchNext(source);
  reporter.Compiling = false;
  if (!reporter.ErrorFlag) compiler.BuildStickImage();
  if (reporter.ErrorFlag) return 1;

  if (const auto output = cl.Value("output")) WriteImage(*output, compiler.Image());
  out << console::MessageFileName(source) << " Used " << compiler.ByteEstimate()
      << " of 1024 Available Bytes\n";
  return 0;
}

}  // namespace

int CompileOnlyMain(const platform::CommandLine& cl, std::ostream& out, std::ostream& err) {
  console::ErrorReporter reporter(console::ErrorReporter::Keep::First);
  int status = 0;
  try {
    status = Compile(cl, reporter, out);
  } catch (const platform::RunError& e) {
    // As the termination handler records it: with the line number while compiling.
    reporter.ReportError(console::IoErrorText(e.Code(), console::Tool::Stick));
    status = e.Code();
  } catch (const std::bad_alloc&) {
    reporter.ReportError(console::IoErrorText(kOutOfHeap, console::Tool::Stick));
    status = kOutOfHeap;
  }
  if (status != 0) err << reporter.ResultLine1 << '\n';
  return status;
}

}  // namespace stick_compiler
