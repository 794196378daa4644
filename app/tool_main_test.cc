/*
 * Drives ToolMain as a command line would, with a ToolEntry whose callbacks record their calls in
 * place of a real compiler and run. The tests follow its order of decisions: command-line errors
 * first, then the modes that print, then the terminal check. Each one checks the status, the text
 * on the two streams, and that later stages were not reached. Standard streams and stdin belong to
 * the whole process, so a test that redirects them must put them back before it ends.
 */
#include "app/tool_main.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include "testing/scratch_dir.h"
#include "platform/unique_fd.h"

namespace app {
namespace {

// Runs ToolMain with `args` after the program name and counts what it called.
struct MainProbe {
  // The lambdas in Call write to these fields through `this`, so the probe must outlive the call.
  int compileCalls = 0;
  int runsMade = 0;
  ToolSettings compiledWith;
  std::ostream* compileOut = nullptr;
  std::ostream* compileErr = nullptr;

  // What the compile gives --check; nothing: an error.
  std::optional<CompiledImage> compiled;
  // Differs from the 0, 1 and 2 that ToolMain itself returns in these tests, so seeing 7 proves
  // the compile's own status came through.
  int compileStatus = 7;
  // The machine --check sees.
  std::function<ledlink::ProbeEnv()> machine;

  int Call(std::vector<const char*> args) {
    // ToolMain expects argv, so the program name takes the first place and the test's words follow
    // it.
    args.insert(args.begin(), "k7rload");
    ToolEntry entry{"k7rload",
                    platform::Tool::Stick,
                    "3.10",
                    &StickDescription(),
                    [this](const ToolSettings& settings, std::ostream& out, std::ostream& err,
                           std::optional<CompiledImage>* image) {
                      ++compileCalls;
                      // Null for --compile; --check passes a place for the image, and an empty
                      // `compiled` leaves that empty too.
                      if (image) *image = compiled;
                      if (compiled) out << compiled->summary << '\n';
                      compiledWith = settings;
                      compileOut = &out;
                      compileErr = &err;
                      return compiled ? 0 : compileStatus;
                    },
                    [this](console::Console&, ledlink::Link&, const ToolSettings&) {
                      ++runsMade;
                      // A null run will do while no test gets as far as the terminal: ToolMain
                      // would call Run() on it at once, so a test that goes there needs a real
                      // ToolRun.
                      return std::unique_ptr<ToolRun>();
                    },
                    {},
                    machine};
    return ToolMain(static_cast<int>(args.size()), const_cast<char**>(args.data()), entry);
  }
};

TEST(ToolMain, CompileOptionOnlyCompilesAndEndsWithItsStatus) {
  MainProbe probe;
  EXPECT_EQ(probe.Call({"JET1", "--compile", "--output", "OUT.BIN"}), 7);
  EXPECT_EQ(probe.compileCalls, 1);
  EXPECT_EQ(probe.runsMade, 0);
  // OUT.BIN was taken as the value of --output although it is a separate word, so JET1 is the one
  // parameter left.
  EXPECT_EQ(probe.compiledWith.params, std::vector<std::string>{"JET1"});
  EXPECT_EQ(probe.compiledWith.compile.output, "OUT.BIN");
  EXPECT_EQ(probe.compileOut, &std::cout);
  EXPECT_EQ(probe.compileErr, &std::cerr);
}

// With stdin not a terminal the run is refused before anything is opened or drawn.
TEST(ToolMain, WithoutATerminalRefusesOnStderrUnderTheProgramName) {
  // Keeps the real stdin under another descriptor, to be put back on 0 after the call.
  const platform::UniqueFd savedStdin(::dup(0));
  ASSERT_TRUE(savedStdin.Valid());
  {
    // Closed at the end of the block; descriptor 0 stays open on /dev/null through its duplicate.
    const platform::UniqueFd devNull(::open("/dev/null", O_RDONLY));
    ASSERT_TRUE(devNull.Valid());
    ::dup2(devNull.Get(), 0);
  }
  std::ostringstream err;
  auto* const oldErr = std::cerr.rdbuf(err.rdbuf());

  MainProbe probe;
  const int status = probe.Call({"JET1"});

  // Restored before the checks, so that their failures print normally and std::cerr does not keep
  // the buffer of a destroyed stream.
  std::cerr.rdbuf(oldErr);
  ::dup2(savedStdin.Get(), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(probe.compileCalls, 0);
  EXPECT_EQ(probe.runsMade, 0);
  EXPECT_EQ(err.str().rfind("k7rload: ", 0), 0u) << err.str();
  EXPECT_EQ(err.str().back(), '\n');
}

// Captures std::cout and std::cerr while alive.
struct CapturedStreams {
  // Declared before the saved pointers because members are initialised in order, and the
  // redirection below needs these buffers to exist.
  std::ostringstream out, err;
  std::streambuf* const oldOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* const oldErr = std::cerr.rdbuf(err.rdbuf());
  ~CapturedStreams() {
    // The destructor body runs before the members are destroyed, so the streams let go of the
    // buffers while those are still alive.
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
  }
};

TEST(ToolMain, CommandLineErrorsEndWithStatusTwoBeforeCompileOrRun) {
  // A misspelled option, an option with its value missing at the end, and a value outside the
  // accepted set.
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"JET1", "--lnk=sim"}, {"--compile", "JET1", "--output"}, {"JET1", "--link=x"}}) {
    MainProbe probe;
    CapturedStreams io;
    EXPECT_EQ(probe.Call(args), 2);
    EXPECT_EQ(probe.compileCalls + probe.runsMade, 0);
    EXPECT_EQ(io.out.str(), "");
    const std::string err = io.err.str();
    EXPECT_EQ(err.rfind("k7rload: ", 0), 0u) << err;
    // One newline in all, and the next check finds it at the end: together they prove a single
    // complete line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n') << err;
  }
}

TEST(ToolMain, HelpAndVersionAnswerOnStdoutAndWinOverCompile) {
  for (const char* ask : {"--help", "-h", "-?", "--version"}) {
    MainProbe probe;
    CapturedStreams io;
    // The asking option stands last, after --compile, so winning does not depend on its place.
    EXPECT_EQ(probe.Call({"--compile", "JET1", ask}), 0) << ask;
    EXPECT_EQ(probe.compileCalls + probe.runsMade, 0) << ask;
    EXPECT_EQ(io.err.str(), "") << ask;
    const std::string want = std::string(ask) == "--version" ? "k7rload " : "Usage: k7rload ";
    EXPECT_EQ(io.out.str().rfind(want, 0), 0u) << io.out.str();
  }
}

// --check compiles FILE as --compile does, then times its download on each path of the
// machine; it needs no terminal and never opens the link.
TEST(ToolMain, CheckCompilesTheFileFirstThenTellsEachPath) {
  const test_support::ScratchDir machine("tool_check");
  auto consoleOnly = [&machine] {
    ledlink::ProbeEnv env;
    env.sysRoot = machine.Path("sys");
    env.devRoot = "/dev";
    env.uid = 1000;
    env.user = "alice";
    // Grants the console and refuses every other backend with EACCES, so the result does not hang
    // on the rights of whoever runs the test.
    env.check = [](const std::string& backend, const std::string&) {
      return backend == "console" ? 0 : EACCES;
    };
    return env;
  };
  {
    MainProbe probe;
    probe.machine = consoleOnly;
    // The doctor gets 125 from the size of the bytes, not the 128 in the text, and the name
    // JET1.K7R from the summary up to its first space.
    probe.compiled =
        CompiledImage{std::vector<std::uint8_t>(125), "JET1.K7R Used 128 of 1024 Available Bytes"};
    CapturedStreams io;
    EXPECT_EQ(probe.Call({"--check", "JET1"}), 0);
    EXPECT_EQ(probe.compileCalls, 1);
    EXPECT_EQ(probe.runsMade, 0);
    // Matching at position 0 across the line break proves that the summary comes before the
    // doctor's report.
    EXPECT_EQ(io.out.str().rfind("JET1.K7R Used 128 of 1024 Available Bytes\nLED paths", 0), 0u)
        << io.out.str();
    EXPECT_NE(io.out.str().find("  console:/dev/tty0 (the Linux virtual console): usable, taken "
                                "without --link; JET1.K7R downloads in about 33 s\n"),
              std::string::npos)
        << io.out.str();
    EXPECT_EQ(io.err.str(), "");
  }
  {
    MainProbe probe;
    probe.machine = consoleOnly;
    CapturedStreams io;
    EXPECT_EQ(probe.Call({"--check"}), 0);
    EXPECT_EQ(probe.compileCalls, 0) << "no FILE, no compile";
    // Without an image there is no size to time, so the paths are listed with no download time.
    EXPECT_EQ(io.out.str().find("downloads"), std::string::npos) << io.out.str();
  }
  {
    MainProbe probe;
    probe.machine = consoleOnly;
    // `compiled` stays empty, so the compile fails with 1, and --check must still end with the
    // doctor's 0.
    probe.compileStatus = 1;
    CapturedStreams io;
    EXPECT_EQ(probe.Call({"--check", "BROKEN"}), 0)
        << "the machine's status, whether or not FILE compiles";
    EXPECT_NE(io.out.str().find("uses --link=console:/dev/tty0"), std::string::npos);
    EXPECT_EQ(io.out.str().find("downloads"), std::string::npos) << io.out.str();
  }
}

}  // namespace
}  // namespace app
