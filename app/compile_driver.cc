/*
 * Takes one source file through a tool's compile callback and turns the outcome into files,
 * messages and an exit status. Compile does the steps in order (start-up, name, compile, listing,
 * image, summary) and CompileOnlyMain catches what it throws. Both share one reporter, and its
 * error is printed once at the end, in the style the settings ask for.
 */
#include "app/compile_driver.h"

#include <new>
#include <sstream>

#include "app/listing.h"

#include "app/diagnostic_output.h"

#include "platform/output_file.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "platform/shown_text.h"

namespace app {
namespace {

constexpr int kCompileFailed = 1;
// The heap overflow code of the original's run time: an internal error.
constexpr int kOutOfHeap = 203;

// To stdout when --listing names no file; a listing file appears only whole.
void WriteListing(const Listing& listing, const ListingTotals* totals, const std::string& path,
                  std::ostream& out) {
  if (path.empty()) {
    listing.Write(out, totals);
    return;
  }
  // The text is built in memory before the file is opened, so a failure while formatting comes
  // before the path is touched.
  std::ostringstream text;
  listing.Write(text, totals);
  platform::OutputFile file(path);
  file.Write(text.str());
  file.Commit();
}

int Compile(const CompileOnlyTool& tool, const ToolSettings& settings,
            lang::ErrorReporter& reporter, std::string& sourcePath, std::ostream& out,
            std::optional<CompiledImage>* kept) {
  if (tool.startUp) tool.startUp();
  const std::string source = platform::DosSourceName(settings.Param(1), tool.extension);
  if (source.empty()) {
    reporter.ReportError(std::string("No ") + tool.extension + " File Specified");
    return kCompileFailed;
  }
  if (!platform::FileExists(source)) {
    reporter.ReportError("Can't Find " + source);
    return kCompileFailed;
  }
  if (const auto found = platform::FindDosPath(source)) sourcePath = *found;
  std::optional<Listing> listing;
  lang::StatementObserver onStatement;
  if (settings.compile.listing) {
    listing.emplace(source, tool.estimateLimit, tool.estimateOffset);
    // The observer refers to the local listing, so it must not be called after Compile returns.
    onStatement = [&listing](const lang::StatementRecord& r) { listing->Add(r); };
  }
  const auto image = tool.compile(source, reporter, onStatement);
  // A failed compile still gets its listing, with the statements seen so far but no totals; hence
  // this comes before the return on failure.
  if (listing) {
    ListingTotals totals;
    if (image)
      totals = {image->summary, image->used,
                image->bytes.empty() ? std::uint8_t{0} : image->bytes[0]};
    WriteListing(*listing, image ? &totals : nullptr, *settings.compile.listing, out);
  }
  if (!image) return kCompileFailed;
  // Written before the summary and before kept is filled: if this throws, no success line appears
  // and the caller receives no image.
  if (const auto& output = settings.compile.output)
    platform::WriteOutputFile(*output, image->bytes);
  out << image->summary << '\n';
  if (kept) *kept = image;
  return 0;
}

}  // namespace

int CompileOnlyMain(const CompileOnlyTool& tool, const ToolSettings& settings, std::ostream& out,
                    std::ostream& err, std::optional<CompiledImage>* image) {
  lang::ErrorReporter reporter(tool.keep);
  const auto style = settings.compile.diagnostics;
  // Lives outside the try so that a path found before an exception can still name the source in
  // the message.
  std::string sourcePath;
  int status = 0;
  std::string cause;
  try {
    status = Compile(tool, settings, reporter, sourcePath, out, image);
  } catch (const platform::RunError& e) {
    // As the run-error handler records it: with the line number while compiling.
    reporter.ReportFileError(platform::IoErrorText(e.Code(), tool.tool), e.File());
    cause = e.Cause();
    status = e.Code();
  } catch (const std::bad_alloc&) {
    reporter.ReportError(platform::IoErrorText(kOutOfHeap, tool.tool));
    status = kOutOfHeap;
  }
  if (status == 0) return 0;
  if (style == DiagnosticStyle::Original) {
    err << platform::ShownText(reporter.Text()) << '\n';
    return status;
  }
  // The DOS text alone cannot tell a missing file from a planted link or a FIFO.
  lang::Diagnostic d = reporter.Recorded();
  // The cause goes only into an error that names a file, and only in the located style; the
  // original style has returned by now.
  if (!cause.empty() && !d.file.empty()) d.message += ": " + cause;
  WriteLocated(d, tool.tool == platform::Tool::Stick ? "k7rload" : "svqload", sourcePath, err);
  return status;
}

}  // namespace app
