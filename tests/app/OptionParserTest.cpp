/*
 * Checks that the option parser calls the handler registered for an argument, in the order given,
 * and throws a UsageError with an exact message for what it cannot place. SampleCommand registers
 * handlers that record their calls as text, so one list of strings shows which of them ran, with
 * what value and when.
 */
#include "app/OptionParser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/UsageError.h"

namespace app {
namespace {

// A parser with one option of each kind, writing what it saw into `seen`.
struct SampleCommand {
    std::vector<std::string> seen;
    OptionParser parser;

    // The handlers capture this, so a SampleCommand must stay where it was built: the parser in a
    // copy would still write into the first one's list. Without the positional handler, a bare
    // word is refused as an unknown option.
    explicit SampleCommand(bool positional) {
        parser.AddValue("--scene", [this](const std::string& option, const std::string& value) {
            seen.push_back(option + "=" + value);
        });
        parser.AddFlag("--fullscreen", [this](const std::string& option) { seen.push_back(option); });
        if (positional) {
            parser.AcceptPositional(
                [this](const std::string& argument) { seen.push_back("path " + argument); });
        }
    }
};

TEST(OptionParser, HandsEachOptionItsValueInArgumentOrder) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> seen;
    };
    const std::vector<Case> cases{
        {{}, {}},
        {{"--fullscreen", "--scene", "2", "Hero"}, {"--fullscreen", "--scene=2", "path Hero"}},
        // A value is the next argument, whatever it looks like.
        {{"--scene", "--fullscreen"}, {"--scene=--fullscreen"}},
        {{"--scene", "1", "--scene", "2"}, {"--scene=1", "--scene=2"}},
    };
    for (const Case& entry : cases) {
        // A new command for each case starts with an empty list, so no calls carry over.
        SampleCommand command(true);
        command.parser.Parse(entry.args);
        EXPECT_EQ(command.seen, entry.seen);
    }
}

TEST(OptionParser, RefusesUnknownOptionsMissingValuesAndUnexpectedPaths) {
    struct Case {
        std::vector<std::string> args;
        bool positional;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--speed", "2"}, true, "unknown option '--speed'"},
        {{"--scene"}, true, "--scene needs a value"},
        {{"Hero"}, false, "unknown option 'Hero'"},
        {{"-x"}, false, "unknown option '-x'"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.args.front());
        SampleCommand command(entry.positional);
        try {
            command.parser.Parse(entry.args);
            // Reached only if Parse did not throw; without it, arguments accepted by mistake would
            // pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.message, entry.message);
        }
    }
}

}  // namespace
}  // namespace app
