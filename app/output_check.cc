#include "app/output_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "app/run_error_line.h"
#include "config/tool_config.h"
#include "formats/k7rload_record.h"
#include "formats/svqload_record.h"
#include "platform/dos_names.h"
#include "platform/output_file.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "platform/shown_text.h"

namespace app {
namespace {

constexpr int kUsageStatus = 2;

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// The directory an output lands in and its own name.
std::pair<std::string, std::string> Split(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A file the run reads, by the directory it is in and its upper-cased name; `extension` set:
// every file there with that extension (the macro files a source may name).
struct ReadFile {
  std::string dir;
  std::string upperName;
  std::string extension;
  std::string what;  // "the source file", ...
};

struct Checker {
  std::vector<ReadFile> files;

  // What `output` would replace that the run reads; empty when nothing.
  std::string Replaces(const std::string& output) const {
    const auto [dir, name] = Split(output);
    const auto dirId = IdOf(dir);
    const auto outId = IdOf(output);
    const std::string upper = platform::UpperCase(name);
    for (const ReadFile& f : files) {
      const bool sameDir = dirId && dirId == IdOf(f.dir);
      if (f.extension.empty()) {
        if (sameDir && upper == f.upperName) return f.what;
        if (outId && outId == IdOf(FoundOr(f))) return f.what;
        continue;
      }
      if (sameDir && EndsWith(upper, f.extension)) return f.what;
      if (outId && SameAsOneIn(*outId, f)) return f.what;
    }
    return {};
  }

  static std::string FoundOr(const ReadFile& f) {
    return platform::FindDosPath(f.upperName, f.dir).value_or(f.dir + "/" + f.upperName);
  }

  // A hard link elsewhere to one of the files with `f.extension` in `f.dir`.
  static bool SameAsOneIn(const FileId& id, const ReadFile& f) {
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(f.dir.c_str()), ::closedir);
    if (!d) return false;
    while (const dirent* e = ::readdir(d.get())) {
      const std::string name = e->d_name;
      if (!EndsWith(platform::UpperCase(name), f.extension)) continue;
      if (IdOf(f.dir + "/" + name) == id) return true;
    }
    return false;
  }
};

Checker ReadFilesOf(platform::Tool tool, const ToolSettings& settings, const std::string& dir) {
  const bool stick = tool == platform::Tool::Stick;
  Checker c;
  const std::string source = platform::DosSourceName(settings.Param(1), stick ? ".K7R" : ".ADV");
  if (!source.empty()) {
    const std::string found =
        platform::FindDosPath(source, dir).value_or(platform::PathForWrite(source, dir));
    const auto [sourceDir, sourceName] = Split(found);
    c.files.push_back({sourceDir, platform::UpperCase(sourceName), {}, "the source file"});
    c.files.push_back({sourceDir, {}, stick ? ".M7R" : ".MDF", "a macro file"});
  }
  c.files.push_back({dir, config::kConfigFileName, {}, config::kConfigFileName});
  for (const char* record : {formats::kStickRecordFile, formats::kThrottleRecordFile}) {
    c.files.push_back({dir, record, {}, std::string("the record file ") + record});
    c.files.push_back(
        {dir, std::string(record) + ".LOCK", {}, std::string("the lock of ") + record});
  }
  return c;
}

// The outputs of the mode the command line asks for, each with the option that names it.
std::vector<std::pair<std::string, std::string>> OutputsOf(platform::Tool tool,
                                                           const ToolSettings& settings) {
  std::vector<std::pair<std::string, std::string>> outputs;
  auto add = [&](const char* option, const std::string& file) {
    if (!file.empty()) outputs.emplace_back(option, file);
  };
  if (settings.mode == kCompileMode || settings.mode == kCheckMode || settings.mode == kCardMode) {
    add("output", settings.compile.output.value_or(""));
    add("listing", settings.compile.listing.value_or(""));
    return outputs;
  }
  if (settings.mode != kRunMode || settings.link.backend != "sim") return outputs;
  const std::pair<const char*, const std::string*> simFiles[] = {
      {"sim-out", &settings.link.simOut}, {"sim-trace", &settings.link.simTrace}};
  for (const auto& [option, named] : simFiles) {
    const std::string& file = *named;
    add(option, file);
    // The stick tool's throttle setup writes beside the stick's file.
    if (tool == platform::Tool::Stick && !file.empty()) add(option, file + ".throttle");
  }
  return outputs;
}

}  // namespace

std::optional<OutputRefusal> CheckOutputs(const std::string& program, platform::Tool tool,
                                          const ToolSettings& settings, const std::string& dir) {
  const auto outputs = OutputsOf(tool, settings);
  if (outputs.empty()) return std::nullopt;
  const Checker checker = ReadFilesOf(tool, settings, dir);
  const bool running = settings.mode == kRunMode;
  for (const auto& [option, file] : outputs) {
    const std::string head = program + ": --" + option + "=" + platform::ShownText(file) + ": ";
    if (file == "/dev/null" || file == "/dev/stdout") continue;
    if (const std::string fault = platform::OutputTargetFault(file); !fault.empty())
      return OutputRefusal{head + fault + "; name a regular file, /dev/null or /dev/stdout",
                           kUsageStatus};
    if (const std::string read = checker.Replaces(file); !read.empty())
      return OutputRefusal{head + "would replace " + read + " the run reads; name another file",
                           kUsageStatus};
    // A compile says a missing directory as it always has, after compiling; a run says it
    // before its screens, not after the user went through them.
    const std::string parent = Split(file).first;
    struct stat st {};
    if (running && (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      const platform::RunError e(platform::kPathNotFound, "create " + file, file,
                                 platform::FileErrorCause(ENOENT, true));
      return OutputRefusal{RunErrorLine(program, tool, e), e.Code()};
    }
  }
  return std::nullopt;
}

}  // namespace app
