#pragma once

namespace app {

// Runs one `stillshot` subcommand; returns the process exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace app
