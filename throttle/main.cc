/*
 * Passes the command line to throttle::Main and returns its result.
 */
#include "throttle/throttle_tool.h"

int main(int argc, char** argv) { return throttle::Main(argc, argv); }
