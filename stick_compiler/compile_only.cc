#include "stick_compiler/compile_only.h"

namespace stick_compiler {

int CompileOnlyMain(const platform::CommandLine&, std::ostream&, std::ostream& err) {
  err << "compile-only mode is not built yet\n";
  return 1;
}

}  // namespace stick_compiler
