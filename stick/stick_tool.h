#pragma once
// k7rload: the stick tool. `k7rload FILE [Q] [1]` runs the download in the terminal;
// `k7rload --compile FILE [--output OUT]` only compiles.
namespace stick {

int Main(int argc, char** argv);

}  // namespace stick
