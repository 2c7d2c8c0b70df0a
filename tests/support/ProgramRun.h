#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/JsonLines.h"
#include "support/TestEngine.h"

namespace testing_support {

struct ProgramOutcome {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs the built `stillshot` with `args` in `folder` (where no assets/ lies, so it falls back to
// the source tree's content unless --assets says otherwise), with no standard input. `environment`
// settings ("SDL_VIDEODRIVER=offscreen", "-u DISPLAY") go to `env` before the program.
ProgramOutcome RunProgram(const std::vector<std::string>& args, const TemporaryFolder& folder,
                          const std::vector<std::string>& environment = {});
// As RunProgram, but in `workingFolder` (relative paths in `args` are read from there); the
// captured output is kept in `folder`.
ProgramOutcome RunProgramIn(const std::filesystem::path& workingFolder, const std::vector<std::string>& args,
                            const TemporaryFolder& folder, const std::vector<std::string>& environment = {});

std::string ReadFile(const std::filesystem::path& file);
// A `run` writes one line on standard error, its outcome ("outcome: victory, ..."); any other line
// is something that went wrong, such as a scripted tap that missed the screen.
void ExpectOnlyTheOutcomeLine(const std::string& err);

}  // namespace testing_support
