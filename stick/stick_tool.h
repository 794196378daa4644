#pragma once
// k7rload: the stick tool.
namespace stick {

int Main(int argc, char** argv);

}  // namespace stick
