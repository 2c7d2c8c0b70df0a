/*
 * Tests the program's commands from argument parsing to exit status, mostly by running it in a
 * temporary folder and comparing its streams. Refused arguments end with status 2, while content
 * or paths that fail once the command is under way end with 1. Parsing details are checked in the
 * same process through ParseRunOptions, which throws a UsageError. Tests that need faulty content
 * copy the shipped assets and break the copy, and expected scene counts and names are read from
 * the shipped files.
 */
#include "app/CommandLine.h"


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Options.h"
#include "platform/io/JsonFile.h"
#include "platform/io/Random.h"
#include "support/ProgramRun.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Json = platform::Json;

using testing_support::Lines;
using testing_support::ReadFile;
using testing_support::RunProgram;
using Outcome = testing_support::ProgramOutcome;

std::vector<Json> Records(const std::string& jsonLines) { return testing_support::JsonLines(jsonLines); }

// The build indices in the order the scenes were loaded, so 0 and then 1 means the manager scene
// followed by level 1.
std::vector<int> SceneIndices(const std::string& trace) {
    std::vector<int> indices;
    for (const Json& record : Records(trace)) {
        if (record["kind"] == "scene") {
            indices.push_back(record["index"].get<int>());
        }
    }
    return indices;
}

// Read from the shipped build list at run time, so adding a level needs no change here. The count
// includes the manager scene at index 0.
int ShippedSceneCount() {
    const Json build = Json::parse(ReadFile(std::filesystem::path(STILLSHOT_SOURCE_ASSETS) / "build.json"));
    return static_cast<int>(build["scenes"].size());
}

// The build index a saved level plays in: levels up to n - 1 in their own scene, later ones in a
// level scene drawn by the shared generator seeded with how far they lie beyond the last scene.
int ExpectedScene(int level, int sceneCount) {
    // Index 0 is the manager scene, so the last level with a scene of its own is sceneCount - 1.
    // With 4 scenes, level 3 plays in scene 3, and level 6 is drawn with seed 6 - 4 + 1 = 3.
    if (level <= sceneCount - 1) {
        return level;
    }
    // A fresh generator for each call makes the result depend on the level and the scene count
    // alone, not on earlier calls.
    platform::Random random;
    random.Seed(level - sceneCount + 1);
    // Starting the range at 1 keeps the manager scene out of the draw.
    return random.Range(1, sceneCount);
}

// Arguments and the message they must give. Tests that run the program start the arguments with a
// command, while the parser test lists options alone. The message has no "stillshot: " prefix.
struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

// Each command line is refused with its one line on standard error and exit status 2.
void ExpectUsageErrors(const std::vector<UsageCase>& cases, const testing_support::TemporaryFolder& folder) {
    for (const UsageCase& c : cases) {
        // The cases have no names, so a failure is told apart by its printed arguments.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome outcome = RunProgram(c.args, folder);
        EXPECT_EQ(outcome.status, 2);
        // Equality over the whole stream holds the program to one line, with no usage text after
        // it.
        EXPECT_EQ(outcome.err, "stillshot: " + c.message + "\n");
        EXPECT_EQ(outcome.out, "");
    }
}

TEST(CommandLine, WrongArgumentsPrintOneLineAndExitTwo) {
    testing_support::TemporaryFolder folder;
    // Covers unknown words, missing values, unreadable values, values out of range and options
    // that exclude each other. A value that reads as a number but is out of range gets another
    // message than one that does not read at all.
    const std::vector<UsageCase> cases = {
        {{"run", "--bogus"}, "unknown option '--bogus'"},
        {{"run", "extra"}, "unknown option 'extra'"},
        {{"run", "--seconds"}, "--seconds needs a value"},
        {{"run", "--seconds", "-1"}, "--seconds cannot be negative"},
        {{"run", "--seconds", "soon"}, "--seconds expects a number, got 'soon'"},
        {{"run", "--frames", "x"}, "--frames expects a whole number, got 'x'"},
        {{"run", "--frames", "-2"}, "--frames cannot be negative"},
        {{"run", "--screen", "10"}, "--screen expects WIDTHxHEIGHT in pixels, got '10'"},
        {{"run", "--frame-dt", "0"}, "--frame-dt expects seconds above 0 and at most 1/3"},
        {{"run", "--seconds", "1", "--frames", "2"}, "give --seconds or --frames, not both"},
        {{"inspect", "--frame-dt", "1"}, "--frame-dt expects seconds above 0 and at most 1/3"},
        {{"validate", "--assets"}, "--assets needs a value"},
        {{"validate", "--strict"}, "unknown option '--strict'"},
        {{"fly"}, "unknown command 'fly'; try `stillshot help`"},
    };
    ExpectUsageErrors(cases, folder);
}

TEST(CommandLine, NoCommandShowsUsageAndExitsTwoButHelpSucceeds) {
    testing_support::TemporaryFolder folder;
    const Outcome none = RunProgram({}, folder);
    // Without a command the usage text still goes to standard output, but the status marks the
    // call as wrong. When help is asked for, the same kind of text comes with status 0.
    EXPECT_EQ(none.status, 2);
    EXPECT_THAT(none.out, StartsWith("usage: stillshot COMMAND"));
    // Help is a command of its own and also an option of the other commands, in a long and a short
    // spelling.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"help"}, {"--help"}, {"run", "--help"}, {"inspect", "-h"}, {"validate", "--help"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome help = RunProgram(args, folder);
        EXPECT_EQ(help.status, 0);
        EXPECT_THAT(help.out, StartsWith("usage: stillshot"));
        EXPECT_EQ(help.err, "");
    }
}

TEST(CommandLine, OptionValuesOutOfRangeAreUsageErrors) {
    // 1e999 overflows a double and twenty nines overflow 64 bits, so both count as unreadable, as
    // do nan and inf. A screen size splits at its first x: "100x" leaves an empty height, and
    // "10x10x10" leaves "10x10", which is what the message quotes.
    const std::vector<UsageCase> cases = {
        {{"--seconds", "nan"}, "--seconds expects a number, got 'nan'"},
        {{"--seconds", "inf"}, "--seconds expects a number, got 'inf'"},
        {{"--seconds", "1e999"}, "--seconds expects a number, got '1e999'"},
        {{"--seconds", "2s"}, "--seconds expects a number, got '2s'"},
        {{"--frames", "1.5"}, "--frames expects a whole number, got '1.5'"},
        {{"--frames", "99999999999999999999"}, "--frames expects a whole number, got '99999999999999999999'"},
        {{"--frame-dt", "-0.01"}, "--frame-dt expects seconds above 0 and at most 1/3"},
        {{"--frame-dt", "0.34"}, "--frame-dt expects seconds above 0 and at most 1/3"},
        {{"--screen", "0x100"}, "--screen expects a size from 1x1 to 16384x16384, got '0x100'"},
        {{"--screen", "100x20000"}, "--screen expects a size from 1x1 to 16384x16384, got '100x20000'"},
        {{"--screen", "100x"}, "--screen expects a whole number, got ''"},
        {{"--screen", "x100"}, "--screen expects a whole number, got ''"},
        {{"--screen", "10x10x10"}, "--screen expects a whole number, got '10x10'"},
        {{"--scene"}, "--scene needs a value"},
        {{"--trace"}, "--trace needs a value"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        try {
            ParseRunOptions(c.args, false);
            // Reached when parsing returns normally; without it an accepted value would pass the
            // test unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            // The exception carries the bare message. The "stillshot: " prefix is seen only in the
            // program's own output.
            EXPECT_EQ(error.message, c.message);
        }
    }
}

TEST(CommandLine, ParseRunOptionsReadsEveryOption) {
    // Passing true allows free words, as inspect needs for its object paths. The doubled comma in
    // the trace kinds is deliberate: the empty entry must be dropped.
    const RunOptions options =
        ParseRunOptions({"--assets",      "content",      "--scene",    "scenes/Level02.json",
                         "--frames",      "90",           "--frame-dt", "0.02",
                         "--screen",      "720x1280",     "--input",    "taps.json",
                         "--prefs",       "p.json",       "--trace",    "-",
                         "--trace-kinds", "scene,,event", "Hero/Rig",   "Menu"},
                        true);
    EXPECT_EQ(options.assets, std::filesystem::path("content"));
    EXPECT_EQ(options.scene, "scenes/Level02.json");
    EXPECT_EQ(options.frames, 90);
    // Seconds and frames exclude each other, so giving frames must leave the seconds unset rather
    // than at some default.
    EXPECT_FALSE(options.seconds.has_value());
    EXPECT_DOUBLE_EQ(options.frameDelta, 0.02);
    EXPECT_EQ(options.screen, platform::Vec2(720, 1280));
    EXPECT_EQ(options.input, std::filesystem::path("taps.json"));
    EXPECT_EQ(options.prefs, std::filesystem::path("p.json"));
    EXPECT_EQ(options.trace, "-");
    EXPECT_THAT(options.traceKinds, ElementsAre("scene", "event"));
    EXPECT_THAT(options.positional, ElementsAre("Hero/Rig", "Menu"));

    const RunOptions defaults = ParseRunOptions({}, false);
    EXPECT_EQ(defaults.scene, "0");
    EXPECT_DOUBLE_EQ(defaults.frameDelta, 1.0 / 60.0);
    EXPECT_EQ(defaults.screen, platform::Vec2(1080, 1920));
    EXPECT_THROW(ParseRunOptions({"Hero"}, false), UsageError) << "only inspect takes object paths";
    // This text reads as the same double as 1.0 / 3.0, which shows that the upper limit itself is
    // allowed. 0.34 is refused in the test above.
    EXPECT_DOUBLE_EQ(ParseRunOptions({"--frame-dt", "0.3333333333333333"}, false).frameDelta, 1.0 / 3.0);
}

TEST(CommandLine, AMissingSceneIsAnErrorNotACrash) {
    testing_support::TemporaryFolder folder;
    const std::string prefs = (folder.Path() / "prefs.json").string();
    // The ending that `run` adds to its message, built from the shipped count so that it stays
    // right when levels are added.
    const std::string count = "(the build has " + std::to_string(ShippedSceneCount()) + ")";
    const std::vector<UsageCase> cases = {
        {{"run", "--prefs", prefs, "--scene", "99"}, "build.json: no scene with build index 99 " + count},
        {{"run", "--prefs", prefs, "--scene", "-1"}, "build.json: no scene with build index -1 " + count},
        {{"inspect", "--prefs", prefs, "--scene", "99"}, "no scene with build index 99"},
        {{"run", "--prefs", prefs, "--scene", "nowhere.json"}, "nowhere.json: no such file"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome outcome = RunProgram(c.args, folder);
        // Status 1, not 2: the option is well formed, but the content has no such scene.
        EXPECT_EQ(outcome.status, 1);
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
    }
}

TEST(CommandLine, PathsAndKindsThatCannotServeAreUsageErrorsNamingThem) {
    testing_support::TemporaryFolder folder;
    const std::string here = folder.Path().string();
    const std::string script = folder.Write("taps.json", "[]").string();
    // A plain file that one case below uses as if it were a parent folder.
    folder.Write("notes.txt", "not a folder");
    const std::string noFolder = here + "/gone/trace.jsonl";
    // Each message quotes the option and the path as given, and a path in the wrong role is told
    // apart from one that does not exist. The temporary folder itself serves as an assets folder
    // without a build.json. A trace file in a missing folder is refused, unlike a preference file,
    // whose folders may still be made.
    const std::vector<UsageCase> cases = {
        {{"run", "--input", here + "/absent.json"}, "--input '" + here + "/absent.json': no such file"},
        {{"run", "--input", here}, "--input '" + here + "' is a folder, not an input script"},
        {{"inspect", "--input", here}, "--input '" + here + "' is a folder, not an input script"},
        {{"play", "--input", here + "/absent.json"}, "--input '" + here + "/absent.json': no such file"},
        {{"run", "--prefs", here}, "--prefs '" + here + "' is a folder, not a preference file"},
        {{"run", "--prefs", here + "/notes.txt/prefs.json"},
         "--prefs '" + here + "/notes.txt/prefs.json' cannot be made: '" + here + "/notes.txt' is not a folder"},
        {{"run", "--assets", here + "/nowhere"}, "--assets '" + here + "/nowhere': no such folder"},
        {{"run", "--assets", here}, "--assets '" + here + "' holds no build.json: it is not a content folder"},
        {{"validate", "--assets", here + "/nowhere"}, "--assets '" + here + "/nowhere': no such folder"},
        {{"run", "--input", script, "--trace-kinds", "scene,evnt"},
         "--trace-kinds: unknown kind 'evnt'; the kinds are "
         "scene,event,log,timescale,active,anim,text,prefs,routine,physics,pause,watch,death,bot,end"},
        {{"run", "--trace", noFolder}, "--trace '" + noFolder + "' cannot be written: No such file or directory"},
        {{"run", "--trace", here}, "--trace '" + here + "' cannot be written: Is a directory"},
    };
    ExpectUsageErrors(cases, folder);
}

// Every kind of record the program writes, the engine's windowed `physics` records among them, can be
// chosen alone.
TEST(CommandLine, EveryKindTheProgramWritesCanBeSelected) {
    // Every name is tried alone, so one missing from the accepted kinds is named in the failure.
    // The list must match the kinds quoted in the refusal message above; a new kind belongs in
    // both.
    for (const std::string kind : {"scene", "event", "log", "timescale", "active", "anim", "text", "prefs",
                                   "routine", "physics", "pause", "watch", "death", "bot", "end"}) {
        EXPECT_NO_THROW(ParseRunOptions({"--trace-kinds", kind}, false)) << kind;
    }
}

// The store makes the file, and the folders above it, when it first saves.
TEST(CommandLine, APreferenceFileNotYetMadeIsAcceptedWithTheFoldersAboveIt) {
    testing_support::TemporaryFolder folder;
    // Two folder levels are missing, so accepting the path cannot depend on its direct parent
    // being there.
    const auto prefs = folder.Path() / "new" / "deeper" / "prefs.json";
    const Outcome outcome = RunProgram({"run", "--prefs", prefs.string(), "--seconds", "1"}, folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // One second at the default step of 1/60 is 60 frames.
    EXPECT_THAT(outcome.out, StartsWith("ran 60 frames"));
}

TEST(CommandLine, ABuildListNamingAMissingSceneFileRefusesToStart) {
    testing_support::TemporaryFolder folder;
    const auto assets = folder.Path() / "assets";
    // Copying everything and removing one file makes that file the single reason for the refusal.
    std::filesystem::copy(STILLSHOT_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    std::filesystem::remove(assets / "scenes/Level02.json");
    const Outcome outcome = RunProgram({"run", "--prefs", (folder.Path() / "prefs.json").string(), "--assets",
                                        assets.string(), "--trace", "-"},
                                       folder);
    EXPECT_EQ(outcome.status, 1);
    // The place is a path into the JSON counted from 0, so /scenes/2 is the third entry, the scene
    // with build index 2.
    EXPECT_EQ(outcome.err, "build.json: /scenes/2: no scene file 'scenes/Level02.json'\n");
    EXPECT_EQ(outcome.out, "") << "nothing runs, so nothing is traced";
}

TEST(CommandLine, VersionPrintsTheProgramAndItsVersion) {
    testing_support::TemporaryFolder folder;
    for (const char* spelling : {"--version", "version"}) {
        SCOPED_TRACE(spelling);
        const Outcome outcome = RunProgram({spelling}, folder);
        EXPECT_EQ(outcome.status, 0);
        // STILLSHOT_VERSION is set by the build, so the expected text follows the version without
        // an edit here.
        EXPECT_EQ(outcome.out, std::string("stillshot ") + STILLSHOT_VERSION + "\n");
        EXPECT_EQ(outcome.err, "");
    }
    EXPECT_THAT(RunProgram({"help"}, folder).out, HasSubstr("--version"));
}

TEST(CommandLine, AFirstRunTracesTheManagerSceneThenLevelOne) {
    testing_support::TemporaryFolder folder;
    const Outcome outcome = RunProgram(
        {"run", "--prefs", (folder.Path() / "prefs.json").string(), "--seconds", "1", "--trace", "-"},
        folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<Json> records = Records(outcome.out);
    // With no preference file there is no saved level, so the manager goes on to level 1.
    EXPECT_THAT(SceneIndices(outcome.out), ElementsAre(0, 1));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front()["kind"], "scene");
    EXPECT_EQ(records.front()["frame"], 0) << "the start scene is loaded before the first frame";
    EXPECT_EQ(records.back()["kind"], "end");
    EXPECT_EQ(records.back()["frames"], 60);
    for (const Json& record : records) {
        // Readers of the trace may use these four keys without asking for the kind first, so each
        // record written in this run must have them.
        for (const char* key : {"frame", "real", "time", "kind"}) {
            EXPECT_TRUE(record.contains(key)) << record.dump();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "prefs.json"))
        << "playing from the start stores nothing";
}

TEST(CommandLine, ASavedLevelLoadsItsScene) {
    const int sceneCount = ShippedSceneCount();
    for (const int level : {1, 2, 3, 4, 5, 6, 12}) {
        SCOPED_TRACE(level);
        // A new folder for each level, so that nothing saved by one run can reach the next.
        testing_support::TemporaryFolder folder;
        const auto prefs = folder.Write("prefs.json", "{\"CurrentLevel\": " + std::to_string(level) + "}");
        // Two frames are enough for the manager to replace its own scene with the level's. Tracing
        // scene records alone keeps the output to the loads.
        const Outcome outcome = RunProgram(
            {"run", "--prefs", prefs.string(), "--frames", "2", "--trace", "-", "--trace-kinds", "scene"},
            folder);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_THAT(SceneIndices(outcome.out), ElementsAre(0, ExpectedScene(level, sceneCount)));
    }
}

TEST(CommandLine, TheSameRunTracesTheSameBytes) {
    testing_support::TemporaryFolder folder;
    // Both runs read this one file. A run that changed the saved level would make the second trace
    // differ, so the comparison covers that as well.
    const auto prefs = folder.Write("prefs.json", R"({"CurrentLevel": 5})");
    std::vector<std::string> traces;
    std::vector<std::string> summaries;
    for (int run = 0; run < 2; ++run) {
        // Separate trace files, so the second run cannot overwrite or add to what is compared.
        const auto trace = folder.Path() / ("trace-" + std::to_string(run) + ".jsonl");
        const Outcome outcome = RunProgram(
            {"run", "--prefs", prefs.string(), "--seconds", "2", "--trace", trace.string()}, folder);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        traces.push_back(ReadFile(trace));
        summaries.push_back(outcome.out);
    }
    // Two missing traces would also be equal, so there must be content before the comparison
    // counts.
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(summaries[0], summaries[1]);
    EXPECT_THAT(summaries[0], StartsWith("ran 120 frames"));
}

TEST(CommandLine, ValidatePassesOnTheShippedContent) {
    testing_support::TemporaryFolder folder;
    const Outcome outcome = RunProgram({"validate", "--assets", STILLSHOT_SOURCE_ASSETS}, folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The shipped content must not draw any message at all, not just no error.
    EXPECT_EQ(outcome.err, "");
    EXPECT_THAT(outcome.out, HasSubstr("; 0 errors"));
}

Json ReadJson(const std::filesystem::path& file) {
    return Json::parse(ReadFile(file));
}

void WriteJson(const std::filesystem::path& file, const Json& value) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the program under test opens it.
    std::ofstream(file, std::ios::binary) << value.dump(2);
}

// One way to spoil a copy of the assets. `what` names the case in a failure, `breakIt` receives
// the copy's folder, and `line` is how the single error line must begin.
struct BreakageCase {
    std::string what;
    std::function<void(const std::filesystem::path& assets)> breakIt;
    std::string line;
};

// The index of the first root object of a shipped scene that is no template placement and has a name
// and components.
std::size_t FirstPlainObject(const Json& scene) {
    // The index is returned rather than the object, because the tests need it for the place named
    // in the error message as well as for the change.
    const Json& objects = scene["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i].contains("template") && objects[i].contains("name") &&
            objects[i].contains("components") && !objects[i]["components"].empty()) {
            return i;
        }
    }
    // Throwing ends the test with this text, where an index made up instead would break or compare
    // the wrong object.
    throw std::runtime_error("the scene has no plain object with components");
}

TEST(CommandLine, ValidateReportsFileAndPlaceOnABrokenCopy) {
    const Json level02 = ReadJson(std::filesystem::path(STILLSHOT_SOURCE_ASSETS) / "scenes/Level02.json");
    // The object and its component type are looked up in the shipped scene, so the expected
    // message stays right when the level is edited.
    const std::size_t plain = FirstPlainObject(level02);
    const std::string firstType = level02["objects"][plain]["components"][0]["type"].get<std::string>();
    // Each case breaks one thing: a field, a value, the syntax, a listed file or a template. In
    // the broken JSON the closing brace stands where a list element should be, at column 16, the
    // place the message gives. The missing file is reported against build.json, because that is
    // where the wrong entry is.
    const std::vector<BreakageCase> cases = {
        {"a field no type has",
         [&level02, plain](const auto& assets) {
             // The captured scene is shared and constant, so the change is made on a copy.
             Json scene = level02;
             scene["objects"][plain]["components"][0]["_bogus"] = 1;
             WriteJson(assets / "scenes/Level02.json", scene);
         },
         "scenes/Level02.json: /objects/" + std::to_string(plain) + "/components/0/_bogus: '" + firstType +
             "' has no authored field '_bogus'"},
        {"a layer out of range",
         [](const auto& assets) {
             Json scene = ReadJson(assets / "scenes/Level03.json");
             scene["objects"][0]["layer"] = 99;
             WriteJson(assets / "scenes/Level03.json", scene);
         },
         "scenes/Level03.json: /objects/0/layer: a layer is a number from 0 to 31"},
        {"broken JSON",
         [](const auto& assets) { std::ofstream(assets / "scenes/Level01.json") << "{ \"objects\": [ }"; },
         "scenes/Level01.json: not valid JSON at line 1, column 16: syntax error"},
        {"a scene file gone",
         [](const auto& assets) { std::filesystem::remove(assets / "scenes/Level03.json"); },
         "build.json: /scenes/3: no scene file 'scenes/Level03.json'"},
        {"a broken template",
         [](const auto& assets) {
             // Does nothing if the folder is already there, so the case works whether or not the
             // assets have templates.
             std::filesystem::create_directories(assets / "templates");
             std::ofstream(assets / "templates/Bad.json")
                 << R"({"root": {"components": [{"type": "Nope"}]}})";
         },
         "templates/Bad.json: /root/components/0/type: unknown component type 'Nope'"},
    };
    for (const BreakageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new copy, so breakages never add up and one error line can be
        // demanded.
        testing_support::TemporaryFolder folder;
        const auto assets = folder.Path() / "assets";
        std::filesystem::copy(STILLSHOT_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
        c.breakIt(assets);
        const Outcome outcome = RunProgram({"validate", "--assets", assets.string()}, folder);
        EXPECT_EQ(outcome.status, 1);
        // One fault must give one line. This also guards against an error being repeated for other
        // files that meet it.
        ASSERT_EQ(Lines(outcome.err).size(), 1u) << outcome.err;
        // Compares the beginning only, since the program may add detail after it, such as the
        // scenes that use a template.
        EXPECT_THAT(outcome.err, StartsWith(c.line));
        EXPECT_THAT(outcome.out, HasSubstr("; 1 errors"));

        // The assets/ of the current folder is found without --assets.
        const Outcome here = RunProgram({"validate"}, folder);
        EXPECT_EQ(here.status, 1);
        // The copy was made as `assets` in the folder where the program runs, so both calls must
        // find the same content and report the same error.
        EXPECT_EQ(here.err, outcome.err);
    }
}

TEST(CommandLine, ValidateChecksOnlyTheNamedFiles) {
    testing_support::TemporaryFolder folder;
    const auto assets = folder.Path() / "assets";
    std::filesystem::copy(STILLSHOT_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    // Opening the stream empties the file first, so the level is replaced by one object whose
    // layer is below the range.
    std::ofstream(assets / "scenes/Level01.json") << R"({"objects": [{"layer": -1}]})";
    const Outcome other = RunProgram(
        {"validate", "--assets", assets.string(), (assets / "scenes/Level02.json").string()}, folder);
    // Level 1 is broken, yet naming level 2 alone succeeds, which proves that files not named are
    // left out.
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_THAT(other.out, StartsWith("checked 1 scenes"));
    // A folder stands for the scenes in it, so this call does meet the broken level.
    const Outcome broken =
        RunProgram({"validate", "--assets", assets.string(), (assets / "scenes").string()}, folder);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "scenes/Level01.json: /objects/0/layer: a layer is a number from 0 to 31\n");
    const Outcome missing = RunProgram({"validate", "--assets", assets.string(), "nowhere"}, folder);
    // A mistyped path must fail the command; otherwise checking nothing would look like success.
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("nowhere: no such file or folder"));
}

// The shipped scenes that place `templateName`, as validate names them.
std::vector<std::string> ScenesPlacing(const std::string& templateName) {
    std::vector<std::string> scenes;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(STILLSHOT_SOURCE_ASSETS) / "scenes")) {
        // A plain text search, with the quotes included so that a longer name containing this one
        // does not match.
        if (ReadFile(entry.path()).find("\"" + templateName + "\"") != std::string::npos) {
            scenes.push_back("scenes/" + entry.path().filename().string());
        }
    }
    // The order of a directory iterator is unspecified, while the error message lists the scenes
    // sorted.
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

TEST(CommandLine, ValidateTellsATemplateErrorOnceNamingTheScenesThatPlaceIt) {
    const std::string rig = "templates/Hero.json";
    const std::vector<std::string> placing = ScenesPlacing(rig);
    // With fewer than two scenes the test could not tell an error reported once from one reported
    // for each scene.
    ASSERT_GE(placing.size(), 2u) << "the hero is placed in every level";
    testing_support::TemporaryFolder folder;
    const auto assets = folder.Path() / "assets";
    std::filesystem::copy(STILLSHOT_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    Json broken = ReadJson(assets / rig);
    // The template's root takes the place of a scene's object, so the error path starts with /root
    // instead of /objects.
    broken["root"]["components"][0]["_bogus"] = 1;
    WriteJson(assets / rig, broken);
    const std::string error = rig + ": /root/components/0/_bogus: '" +
                              broken["root"]["components"][0]["type"].get<std::string>() +
                              "' has no authored field '_bogus'";

    // Builds the list of users as " (used by A, B"; the closing bracket is added where the text is
    // compared.
    std::string users;
    for (const std::string& scene : placing) {
        users += (users.empty() ? " (used by " : ", ") + scene;
    }
    const Outcome everything = RunProgram({"validate", "--assets", assets.string()}, folder);
    EXPECT_EQ(everything.status, 1);
    EXPECT_EQ(everything.err, error + users + ")\n");
    EXPECT_THAT(everything.out, HasSubstr("; 1 errors"));

    // With one scene named, the template it places is still checked, but just that scene is listed
    // as a user.
    const Outcome oneScene =
        RunProgram({"validate", "--assets", assets.string(), (assets / placing.back()).string()}, folder);
    EXPECT_EQ(oneScene.status, 1);
    EXPECT_EQ(oneScene.err, error + " (used by " + placing.back() + ")\n");

    // Naming the template alone checks no scene, so the error stands without a list of users.
    const Outcome theTemplate = RunProgram({"validate", "--assets", assets.string(), (assets / rig).string()}, folder);
    EXPECT_EQ(theTemplate.status, 1);
    EXPECT_EQ(theTemplate.err, error + "\n");
}

TEST(CommandLine, InspectPrintsTheFieldsOfNamedObjectsAsJson) {
    testing_support::TemporaryFolder folder;
    const auto prefs = folder.Write("prefs.json", R"({"CurrentLevel": 3})");
    // No frames are asked for, so the start scene is described as loaded, before the manager goes
    // on to the level. One path exists and one does not, to show that the found object is still
    // printed when the command fails.
    const Outcome start = RunProgram({"inspect", "--prefs", prefs.string(), "Level Manager", "Nope"}, folder);
    EXPECT_EQ(start.status, 1) << "a path that names no object fails the command";
    EXPECT_THAT(start.err,
                HasSubstr("stillshot inspect: no object at 'Nope' in the loaded scene or among the kept objects\n"));
    const Json described = Json::parse(start.out);
    ASSERT_EQ(described["objects"].size(), 1u);
    const Json& manager = described["objects"][0];
    EXPECT_EQ(manager["path"], "Level Manager");
    EXPECT_EQ(manager["active"], true);
    ASSERT_EQ(manager["components"].size(), 1u);
    const Json& component = manager["components"][0];
    EXPECT_EQ(component["type"], "LevelManager");
    EXPECT_EQ(component["enabled"], true);
    EXPECT_EQ(component["fields"]["_loadSpecificLevel"], 0);
    // `fields` holds the authored values and `properties` the running state: the key is a setting
    // of the component, while the 3 below comes from the preference file.
    EXPECT_EQ(component["fields"]["_saveLevelKey"], "CurrentLevel");
    EXPECT_EQ(component["properties"]["CurrentLevel"], 3);
    EXPECT_EQ(described["missing"], Json::array({"Nope"}));

    // After two frames the manager, kept across loads, sits beside the objects of level 3's scene.
    const Json level03 = ReadJson(std::filesystem::path(STILLSHOT_SOURCE_ASSETS) / "scenes/Level03.json");
    // Any object with a name and components will do; taking it from the shipped scene avoids
    // writing a name here that an edit of the level could remove.
    const Json& authored = level03["objects"][FirstPlainObject(level03)];
    const std::string name = authored["name"].get<std::string>();
    const Outcome later =
        RunProgram({"inspect", "--prefs", prefs.string(), "--frames", "2", "Level Manager", name}, folder);
    ASSERT_EQ(later.status, 0) << later.err;
    const Json both = Json::parse(later.out);
    ASSERT_EQ(both["objects"].size(), 2u);
    // The objects come out in the order they were named on the command line, not in scene order.
    EXPECT_EQ(both["objects"][0]["path"], "Level Manager");
    EXPECT_EQ(both["objects"][1]["path"], name);
    // A scene may leave the tag out, and the object then reports "Untagged".
    EXPECT_EQ(both["objects"][1]["tag"], authored.value("tag", "Untagged"));
    // Fatal on purpose: the loop below indexes both lists by the authored count.
    ASSERT_EQ(both["objects"][1]["components"].size(), authored["components"].size());
    for (std::size_t i = 0; i < authored["components"].size(); ++i) {
        EXPECT_EQ(both["objects"][1]["components"][i]["type"], authored["components"][i]["type"]);
    }
    // When each path is found the key is absent altogether, not an empty list.
    EXPECT_FALSE(both.contains("missing"));
}

}  // namespace
}  // namespace app
