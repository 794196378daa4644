// Writes the bash completion scripts of both programs from their option tables:
// completion_gen DIR  ->  DIR/k7rload, DIR/svqload
#include <fstream>
#include <iostream>
#include <string>

#include "app/tool_options.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: completion_gen DIR\n";
    return 2;
  }
  for (const auto* tool : {&app::StickDescription(), &app::ThrottleDescription()}) {
    const std::string path = std::string(argv[1]) + "/" + std::string(tool->program);
    std::ofstream out(path);
    app::WriteBashCompletion(*tool, out);
    out.close();
    if (!out) {
      std::cerr << "completion_gen: cannot write " << path << '\n';
      return 1;
    }
  }
  return 0;
}
