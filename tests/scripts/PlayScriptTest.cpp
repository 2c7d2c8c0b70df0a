/*
 * Runs the play script in a real shell against a package query that reports everything installed
 * and a build tool that fails, then checks what reaches standard error. A helper writes both tools
 * into a temporary folder, puts it first on the PATH and returns the exit status with the captured
 * text. The test reads that text by line for the order of the output, and as a whole for the log.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ProgramRun.h"

// scripts/play.sh, with stand-ins for the package query and the build tool on the PATH, so that
// nothing is installed or built.
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_support::Lines;
using testing_support::ReadFile;

const std::filesystem::path SourceTree = std::filesystem::path(STILLSHOT_SOURCE_ASSETS).parent_path();

struct ScriptOutcome {
    int status = -1;
    std::string err;
};

// A build tool whose configure step succeeds silently and whose build prints two steps and then fails.
ScriptOutcome PlayWithAFailingBuild(const testing_support::TemporaryFolder& folder) {
    const auto tools = folder.Path() / "tools";
    folder.Write("tools/dpkg-query", "#!/bin/sh\necho 'install ok installed'\n");
    folder.Write("tools/cmake",
                 "#!/bin/sh\n"
                 "[ \"$1\" = --build ] || exit 0\n"
                 "echo '[1/2] Building CXX object a.o'\n"
                 "echo '[2/2] Building CXX object b.o'\n"
                 "echo 'b.cpp:3:1: error: expected a declaration' >&2\n"
                 "exit 1\n");
    // The PATH search passes over files without the execute bit, so unless it is set the real
    // tools could be run instead.
    for (const char* tool : {"dpkg-query", "cmake"}) {
        std::filesystem::permissions(tools / tool, std::filesystem::perms::owner_all);
    }
    const auto err = folder.Path() / "err.txt";
    const std::string command = "PATH='" + tools.string() + "':\"$PATH\" bash '" +
                                (SourceTree / "scripts/play.sh").string() + "' </dev/null >/dev/null 2>'" +
                                err.string() + "'";
    // The result is a wait status, not an exit code: a shell that exits with 1 gives 256 on Linux,
    // which WEXITSTATUS turns back into 1. Anything but a normal exit becomes -1.
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(err)};
}

TEST(PlayScript, ShowsTheBuildStepsAsTheyComeAndTheWholeLogWhenTheBuildFails) {
    testing_support::TemporaryFolder folder;
    const ScriptOutcome outcome = PlayWithAFailingBuild(folder);
    EXPECT_EQ(outcome.status, 1);
    const std::vector<std::string> lines = Lines(outcome.err);
    // Stops the test here, since the checks below index the first three lines and the last.
    ASSERT_GE(lines.size(), 4u) << outcome.err;
    EXPECT_THAT(lines[0], StartsWith("play: ")) << "it says first that it builds";
    EXPECT_EQ(lines[1], "[1/2] Building CXX object a.o") << "the steps are shown while the build runs";
    EXPECT_EQ(lines[2], "[2/2] Building CXX object b.o");
    EXPECT_THAT(outcome.err, HasSubstr("[2/2] Building CXX object b.o\nb.cpp:3:1: error: expected a declaration\n"))
        << "the whole log follows, what the build wrote on standard error with it";
    EXPECT_EQ(lines.back(), "play: the build failed (see above)");
}

}  // namespace
