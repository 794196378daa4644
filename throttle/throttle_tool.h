#pragma once
// svqload: the throttle tool.
namespace throttle {

int Main(int argc, char** argv);

}  // namespace throttle
