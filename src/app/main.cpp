/*
 * Passes the arguments unchanged to the command-line runner, whose result becomes the process's
 * exit status.
 */
#include "app/CommandLine.h"

int main(int argc, char** argv) { return app::RunCommandLine(argc, argv); }
