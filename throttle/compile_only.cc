#include "throttle/compile_only.h"

namespace throttle {

int CompileOnlyMain(const platform::CommandLine&, std::ostream&, std::ostream& err) {
  err << "compile-only mode is not built yet\n";
  return 1;
}

}  // namespace throttle
