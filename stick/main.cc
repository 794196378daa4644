/*
 * Passes the command line on and makes stick::Main's result the exit code.
 */
#include "stick/stick_tool.h"

int main(int argc, char** argv) { return stick::Main(argc, argv); }
