/*
 * Runs the built program through the shell and hands back its exit status with what it wrote to
 * both output streams. RunProgramIn joins the quoted pieces into one command line, sends the
 * streams to files in the given folder and reads them back once the program has ended. Needs a
 * POSIX shell with env.
 */
#include "support/ProgramRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

// Inside single quotes the shell takes all but the quote itself literally, so a quote closes the
// text, adds an escaped one and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

ProgramOutcome RunProgram(const std::vector<std::string>& args, const TemporaryFolder& folder,
                          const std::vector<std::string>& environment) {
    return RunProgramIn(folder.Path(), args, folder, environment);
}

ProgramOutcome RunProgramIn(const std::filesystem::path& workingFolder, const std::vector<std::string>& args,
                            const TemporaryFolder& folder, const std::vector<std::string>& environment) {
    // Numbers the runs of this process, so a second run in the same folder writes out-1.txt and
    // leaves out-0.txt alone.
    static int runs = 0;
    const std::string tag = std::to_string(runs++);
    const auto out = folder.Path() / ("out-" + tag + ".txt");
    const auto err = folder.Path() / ("err-" + tag + ".txt");
    std::string command = "cd " + Quote(workingFolder.string()) + " && env";
    for (const std::string& setting : environment) {
        // Left unquoted so that "-u DISPLAY" reaches env as two words.
        command += " " + setting;
    }
    command += " " + Quote(STILLSHOT_BINARY);
    for (const std::string& arg : args) {
        command += " " + Quote(arg);
    }
    command += " </dev/null >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

// An empty file and one that cannot be opened both give an empty string.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ExpectOnlyTheOutcomeLine(const std::string& err) {
    const std::vector<std::string> lines = Lines(err);
    EXPECT_EQ(lines.size(), 1u) << err;
    // EXPECT_EQ does not stop the function, so the emptiness test guards lines[0].
    EXPECT_TRUE(!lines.empty() && lines[0].rfind("outcome: ", 0) == 0) << err;
}

}  // namespace testing_support
