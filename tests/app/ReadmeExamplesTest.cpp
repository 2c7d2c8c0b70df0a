/*
 * Takes the indented blocks out of README.md, sorts them by how they begin and puts them to use:
 * command lines are run, the block starting with '[' is played as an input script and the one
 * starting with '{' is validated as a scene object. Runs start in the source tree with a temporary
 * data folder. Because the examples are found by their layout, a change to the README's
 * indentation or to the number of its examples can fail these tests.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/io/JsonFile.h"
#include "support/ProgramRun.h"

// The examples of README.md, run as a reader would run them from the top of the source tree, so that
// they stay true to the shipped content.
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Json = platform::Json;
using testing_support::Lines;
using testing_support::ReadFile;
using testing_support::RunProgramIn;
using Outcome = testing_support::ProgramOutcome;

// The assets folder lies directly in the source tree, so its parent is the folder from which the
// README's relative paths hold.
const std::filesystem::path SourceTree = std::filesystem::path(STILLSHOT_SOURCE_ASSETS).parent_path();
constexpr const char* ProgramWord = "build/stillshot";

// The README's indented blocks, each as its lines with the four-space indent taken off.
std::vector<std::vector<std::string>> IndentedBlocks() {
    std::vector<std::vector<std::string>> blocks;
    bool inBlock = false;
    for (const std::string& line : Lines(ReadFile(SourceTree / "README.md"))) {
        if (line.starts_with("    ")) {
            if (!inBlock) {
                blocks.emplace_back();
            }
            blocks.back().push_back(line.substr(4));
            inBlock = true;
        } else if (!line.empty()) {
            // Only a line with text outside the indent closes a block. A blank line is dropped but
            // leaves the block open, so the indented lines before and after it count as one block.
            inBlock = false;
        }
    }
    return blocks;
}

std::vector<std::string> BlocksStartingWith(char first) {
    std::vector<std::string> found;
    for (const auto& block : IndentedBlocks()) {
        // A line of just four spaces becomes an empty string once its indent is off, and so has no
        // first character to compare.
        if (!block.front().empty() && block.front()[0] == first) {
            std::string text;
            for (const std::string& line : block) {
                text += line + "\n";
            }
            found.push_back(text);
        }
    }
    return found;
}

// Shell words: split at spaces, with "double quotes" holding a word together.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Kept apart from word so that a pair of quotes with nothing between them still gives an empty
    // word. The line a "b c"  d gives the words a, b c and d; the double space adds none.
    bool inWord = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it to end it, so it is added here.
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

// Every example command line: a line of an indented block that calls the built program.
std::vector<std::string> ExampleCommands() {
    std::vector<std::string> commands;
    for (const auto& block : IndentedBlocks()) {
        for (const std::string& line : block) {
            // The added space keeps out longer program names that begin the same way.
            if (line.starts_with(std::string(ProgramWord) + " ")) {
                commands.push_back(line);
            }
        }
    }
    return commands;
}

// Runs with a preference store of its own, never the user's.
Outcome RunFromTheSourceTree(const std::vector<std::string>& args,
                             const testing_support::TemporaryFolder& folder) {
    return RunProgramIn(SourceTree, args, folder, {"XDG_DATA_HOME=" + (folder.Path() / "data").string()});
}

// Looks in both places an error can show: as plain text on either stream's own form, "error:" on
// standard error and a record of level error in a trace on standard output.
void ExpectNoErrorLogged(const Outcome& outcome) {
    EXPECT_THAT(outcome.err, Not(HasSubstr("error:"))) << outcome.err;
    EXPECT_THAT(outcome.out, Not(HasSubstr(R"("level":"error")"))) << outcome.out;
}

TEST(ReadmeExamples, EveryCommandRunsCleanlyAgainstTheShippedContent) {
    const std::vector<std::string> commands = ExampleCommands();
    // Without this check, a README whose commands were no longer recognised would pass with
    // nothing run.
    ASSERT_FALSE(commands.empty()) << "README.md shows no `" << ProgramWord << "` command";
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        testing_support::TemporaryFolder folder;
        std::vector<std::string> args = Words(command);
        // The first word is the program itself, which the runner supplies, so only the arguments
        // are handed on.
        args.erase(args.begin());
        const Outcome outcome = RunFromTheSourceTree(args, folder);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        ExpectNoErrorLogged(outcome);
    }
}

// The real seconds a run needs for every action of a script to fall due, at 1/60 s frames.
double LatestAction(const Json& script) {
    double latest = 0.0;
    for (const Json& action : script) {
        // An action is timed by seconds or by frame, with seconds taken first when present. One at
        // 2.5 s and one at frame 90, which is 1.5 s, give 2.5.
        latest = std::max(latest, action.contains("at") ? action["at"].get<double>()
                                                        : action["frame"].get<double>() / 60.0);
    }
    return latest;
}

TEST(ReadmeExamples, TheInputScriptAppliesEveryActionWithoutAnError) {
    const std::vector<std::string> scripts = BlocksStartingWith('[');
    ASSERT_EQ(scripts.size(), 1u) << "README.md shows one input script";
    const Json script = Json::parse(scripts.front());
    ASSERT_FALSE(script.empty());
    testing_support::TemporaryFolder folder;
    const auto file = folder.Write("script.json", scripts.front());
    // Rounding up and adding a second leaves time for the last action to take effect: a latest
    // action at 2.5 s gives a run of 4 s.
    const std::string seconds = std::to_string(std::ceil(LatestAction(script)) + 1.0);
    const Outcome outcome = RunFromTheSourceTree(
        {"run", "--seconds", seconds, "--input", file.string(), "--trace", "-", "--trace-kinds", "log,end"},
        folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ExpectNoErrorLogged(outcome);
}

TEST(ReadmeExamples, TheSceneObjectIsValidContent) {
    const std::vector<std::string> objects = BlocksStartingWith('{');
    ASSERT_EQ(objects.size(), 1u) << "README.md shows one scene object";
    testing_support::TemporaryFolder folder;
    // A scene file needs an object with a list inside, so the lone example is wrapped as the
    // single entry of "objects".
    const Json scene = {{"objects", Json::array({Json::parse(objects.front())})}};
    const auto file = folder.Write("Example.json", scene.dump(2));
    const Outcome outcome = RunFromTheSourceTree({"validate", file.string()}, folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Stricter than ExpectNoErrorLogged: a mere warning on standard error would fail this too.
    EXPECT_EQ(outcome.err, "");
    EXPECT_THAT(outcome.out, HasSubstr("checked 1 scenes"));
}

}  // namespace
