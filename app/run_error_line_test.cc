/*
 * Pins the exact wording of the stderr line for file and run-time errors. A table of errors is run
 * through the overload that takes a RunError, and one last check covers the overload that takes a
 * bare code. Whole lines are compared, so separators, escaping and the order of name, text, code,
 * cause and advice are all fixed here.
 */
#include "app/run_error_line.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(RunErrorLine, ToolFileTextCodeAndWhatToDo) {
  using platform::RunError;
  // Code 5 stands twice because its advice depends on how the operation text begins: "rename "
  // asks for write access, "open " for a regular file. Code 3 also stands twice: the name with a
  // line end gets advice, the lock file just its cause. The last row has code 106 but no file
  // name, so the advice to delete the file is left out.
  struct Case {
    // Built from code, operation text, file and optional cause. The operation text is not printed:
    // "not a number: x" is missing from its expected line.
    RunError error;
    platform::Tool tool;
    std::string line;
  } cases[] = {
      {RunError(106, "not a number: x", "./K7RLOAD.DAT"), platform::Tool::Stick,
       "k7rload: K7RLOAD.DAT: Unknown Disk/System Error (106); delete K7RLOAD.DAT to start afresh"},
      {RunError(5, "rename ./SVQLOAD.DAT.x.new", "./SVQLOAD.DAT"), platform::Tool::Throttle,
       "svqload: SVQLOAD.DAT: Disk/Directory Full or File is Write-Protected (5); you need write "
       "access to its directory"},
      {RunError(5, "open games/jet1.adv: not a regular file", "games/jet1.adv"),
       platform::Tool::Throttle,
       "svqload: games/jet1.adv: Disk/Directory Full or File is Write-Protected (5); it must be a "
       "regular file you may read"},
      {RunError(3, "a line end in the name", "JET\n1.K7R"), platform::Tool::Stick,
       "k7rload: JET\\n1.K7R: Path Not Found (3); rename the file: a record cannot hold a name "
       "with a line end"},
      {RunError(2, "open PLANE.M7R", "PLANE.M7R"), platform::Tool::Stick,
       "k7rload: PLANE.M7R: File Not Found (2)"},
      {RunError(101, "write ./K7RLOAD.DAT.x.new", "./K7RLOAD.DAT"), platform::Tool::Stick,
       "k7rload: K7RLOAD.DAT: Disk Write Error (101); free some space on the disk and run again"},
      {RunError(150, "create ./K7RLOAD.DAT.x.new", "./K7RLOAD.DAT"), platform::Tool::Stick,
       "k7rload: K7RLOAD.DAT: Disk is Write-Protected (150); the file system is read-only: run "
       "from a directory you may write"},
      // What the system said, when the DOS code alone cannot tell it.
      {RunError(3, "open ./K7RLOAD.DAT.lock", "./K7RLOAD.DAT.lock", "is a symbolic link"),
       platform::Tool::Stick, "k7rload: K7RLOAD.DAT.lock: Path Not Found (3): is a symbolic link"},
      {RunError(2, "open NOPE.M7R", "NOPE.M7R", "No such file"), platform::Tool::Stick,
       "k7rload: NOPE.M7R: File Not Found (2): No such file"},
      // A name that would command the terminal (set its title, ring, delete) is shown escaped.
      {RunError(2, "open", "\x1b]2;PWNED\x07\x7f.M7R"), platform::Tool::Stick,
       "k7rload: \\x1b]2;PWNED\\x07\\x7f.M7R: File Not Found (2)"},
      {RunError(106, "number too large"), platform::Tool::Throttle,
       "svqload: Unknown Disk/System Error (106)"},
  };
  // The program name follows from the tool, so each row needs to give just the tool.
  for (const auto& c : cases)
    EXPECT_EQ(
        RunErrorLine(c.tool == platform::Tool::Stick ? "k7rload" : "svqload", c.tool, c.error),
        c.line);
  // A bare code carries no file, so the line ends after the number.
  EXPECT_EQ(RunErrorLine("svqload", platform::Tool::Throttle, 200),
            "svqload: Unknown Error. Send the .ADV File to Corvane (200)");
}

}  // namespace
}  // namespace app
