#include "app/tool_main.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <vector>

namespace app {
namespace {

// Runs ToolMain with `args` after the program name and counts what it called.
struct MainProbe {
  int compileCalls = 0;
  int runsMade = 0;
  platform::CommandLine compiledWith;
  std::ostream* compileOut = nullptr;
  std::ostream* compileErr = nullptr;

  int Call(std::vector<const char*> args) {
    args.insert(args.begin(), "k7rload");
    ToolEntry entry{
        "k7rload", platform::Tool::Stick, "3.10", &StickDescription(),
        [this](const platform::CommandLine& cl, std::ostream& out, std::ostream& err) {
          ++compileCalls;
          compiledWith = cl;
          compileOut = &out;
          compileErr = &err;
          return 7;
        },
        [this](console::Console&, ledlink::Link&, const platform::CommandLine&) {
          ++runsMade;
          return std::unique_ptr<ToolRun>();
        },
        {}};
    return ToolMain(static_cast<int>(args.size()), const_cast<char**>(args.data()), entry);
  }
};

TEST(ToolMain, CompileOptionOnlyCompilesAndEndsWithItsStatus) {
  MainProbe probe;
  EXPECT_EQ(probe.Call({"JET1", "--compile", "--output", "OUT.BIN"}), 7);
  EXPECT_EQ(probe.compileCalls, 1);
  EXPECT_EQ(probe.runsMade, 0);
  EXPECT_EQ(probe.compiledWith.positional, std::vector<std::string>{"JET1"});
  EXPECT_EQ(probe.compiledWith.Value("output"), "OUT.BIN");
  EXPECT_EQ(probe.compileOut, &std::cout);
  EXPECT_EQ(probe.compileErr, &std::cerr);
}

// With stdin not a terminal the run is refused before anything is opened or drawn.
TEST(ToolMain, WithoutATerminalRefusesOnStderrUnderTheProgramName) {
  const int savedStdin = ::dup(0);
  ASSERT_GE(savedStdin, 0);
  const int devNull = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(devNull, 0);
  ::dup2(devNull, 0);
  ::close(devNull);
  std::ostringstream err;
  auto* const oldErr = std::cerr.rdbuf(err.rdbuf());

  MainProbe probe;
  const int status = probe.Call({"JET1"});

  std::cerr.rdbuf(oldErr);
  ::dup2(savedStdin, 0);
  ::close(savedStdin);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(probe.compileCalls, 0);
  EXPECT_EQ(probe.runsMade, 0);
  EXPECT_EQ(err.str().rfind("k7rload: ", 0), 0u) << err.str();
  EXPECT_EQ(err.str().back(), '\n');
}

// Captures std::cout and std::cerr while alive.
struct CapturedStreams {
  std::ostringstream out, err;
  std::streambuf* const oldOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* const oldErr = std::cerr.rdbuf(err.rdbuf());
  ~CapturedStreams() {
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
  }
};

TEST(ToolMain, CommandLineErrorsEndWithStatusTwoBeforeCompileOrRun) {
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"JET1", "--lnk=sim"}, {"--compile", "JET1", "--output"}, {"JET1", "--link=x"}}) {
    MainProbe probe;
    CapturedStreams io;
    EXPECT_EQ(probe.Call(args), 2);
    EXPECT_EQ(probe.compileCalls + probe.runsMade, 0);
    EXPECT_EQ(io.out.str(), "");
    const std::string err = io.err.str();
    EXPECT_EQ(err.rfind("k7rload: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n') << err;
  }
}

TEST(ToolMain, HelpAndVersionAnswerOnStdoutAndWinOverCompile) {
  for (const char* ask : {"--help", "-h", "-?", "--version"}) {
    MainProbe probe;
    CapturedStreams io;
    EXPECT_EQ(probe.Call({"--compile", "JET1", ask}), 0) << ask;
    EXPECT_EQ(probe.compileCalls + probe.runsMade, 0) << ask;
    EXPECT_EQ(io.err.str(), "") << ask;
    const std::string want = std::string(ask) == "--version" ? "k7rload " : "Usage: k7rload ";
    EXPECT_EQ(io.out.str().rfind(want, 0), 0u) << io.out.str();
  }
}

}  // namespace
}  // namespace app
