#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Runner.h"
#include "app/UsageError.h"

// `stillshot run` as a Node program of the browser build, on the host's files: the same engine and
// game code as the page, so that one level driven by one input script can be compared, record by
// record, with the native program's trace. Takes `run`'s options.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        app::RunOptions options = app::ParseRunOptions(args, false);
        app::CheckNamedPaths(options);
        app::Runner run;
        std::string error;
        if (!run.Prepare(options, app::FramePacing::Fixed, error)) {
            std::cerr << error;
            return 1;
        }
        return run.RunHeadless(std::cout, std::cerr);
    } catch (const app::UsageError& usage) {
        std::cerr << "stillshot run: " << usage.message << "\n";
        return 2;
    } catch (const std::exception& failure) {
        std::cerr << "stillshot run: " << failure.what() << "\n";
        return 1;
    }
}
