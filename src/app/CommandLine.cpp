/*
 * Turns the process arguments into one subcommand and its exit status. The first argument picks a
 * handler and the rest are passed on to it; a UsageError thrown on the way is caught in one place,
 * printed and turned into status 2. `run` and `inspect` share one path that parses the options,
 * loads a replay, prepares the engine and runs it headless. They part in the default length, in
 * the stream that gets the run's summary and in what is printed at the end.
 */
#include "app/CommandLine.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/BalanceCommand.h"
#include "app/MapCommand.h"
#include "app/ObjectDescription.h"
#include "app/OptionParser.h"
#include "app/Options.h"
#include "app/PlayCommand.h"
#include "app/RollLook.h"
#include "app/Runner.h"
#include "app/Validation.h"

namespace app {

namespace {

constexpr const char* Usage = R"(usage: stillshot COMMAND [OPTIONS]

commands:
  run        run a scene headless and print what happened
  play       open a scene in a window to play it, or take a picture of it
  inspect    run like `run`, then print the reflected fields of objects as JSON
  validate   load every scene and template of files or folders and report every error
  roll-look  roll random character looks into a scene file and store them there
  balance    play every level many times with a bot and report win rates
  map        draw a top-down map of a level into a PNG
  help       show this text
  version    print the program's version (also --version)

`stillshot COMMAND --help` describes a command.
)";

constexpr const char* RunHelp = R"(usage: stillshot run [OPTIONS]

  --scene INDEX|FILE   the scene to start in: a build index or a scene file (default 0)
  --seconds S          real seconds to run (default 5), or
  --frames N           frames to run
  --frame-dt D         seconds a frame (default 1/60, at most 1/3)
  --screen WxH         the screen size in pixels (default 1080x1920)
  --until-outcome      end in the frame the level is won or lost (--seconds stays the limit)

At the end it prints the level's outcome, kills, shots and level time on standard error; with
--replay a second line follows: "replay: matched ..." or "replay: diverged ... by frame N".
)";

constexpr const char* InspectHelp = R"(usage: stillshot inspect [RUN OPTIONS] [OBJECT PATH...]

Runs like `run` (default: 0 frames), then prints as JSON the header, authored fields and properties
of each named object (paths of names from a scene root, joined with '/'), or of every object. A path
that names no object is reported and makes the exit status 1.
)";

constexpr const char* ValidateHelp = R"(usage: stillshot validate [--assets DIR] [PATH...]

Loads every scene and template among the given files and folders (default: the assets folder) and
checks the build list; prints every error with its file and place and exits 1 if there is any.
)";

// Looks at every argument, wherever it stands, so `run --seconds 3 --help` prints the help and
// runs nothing. An argument meant as another option's value counts too if it reads "-h".
bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

// Prints the found objects as JSON; each path that names no object is reported on its own line
// and makes the status 1.
int PrintObjects(platform::Engine& engine, const std::vector<std::string>& paths) {
    const platform::Json described = DescribeObjects(engine, paths);
    // The JSON goes out whole, its "missing" list included, before the reports on standard error,
    // so standard output holds one complete document even when some paths name nothing.
    std::cout << described.dump(2) << "\n";
    if (!described.contains("missing")) {
        return 0;
    }
    for (const platform::Json& path : described["missing"]) {
        std::cerr << "stillshot inspect: no object at '" << path.get<std::string>()
                  << "' in the loaded scene or among the kept objects\n";
    }
    return 1;
}

// The path shared by `run` and `inspect`. Status 2 means the replay could not be loaded, 1 that
// the preparation failed; after that the status comes from the run itself, then from PrintObjects
// for `inspect` or from Conclude for `run`.
int Run(const std::vector<std::string>& args, bool inspect) {
    RunOptions options = ParseRunOptions(args, inspect);
    CheckNamedPaths(options);
    // An explicit 0 frames shows the scene as loaded; with both lengths left unset the run would
    // not be told to stop at once. A length given by the user is kept.
    if (inspect && !options.seconds && !options.frames) {
        options.frames = 0;
    }
    Runner run;
    std::string error;
    if (!run.LoadReplay(options, error)) {
        std::cerr << error;
        return 2;
    }
    if (!run.Prepare(options, FramePacing::Fixed, error)) {
        std::cerr << error;
        return 1;
    }
    // The JSON of `inspect` has standard output to itself, so that it can be piped; the run's
    // summary moves to standard error.
    std::ostream& summary = inspect ? std::cerr : std::cout;
    const int status = run.RunHeadless(summary, std::cerr);
    // `inspect` leaves here, so it prints no outcome line and does not reach Conclude. A failed
    // run prints no objects either.
    if (status == 0 && inspect) {
        return PrintObjects(run.GetEngine(), options.positional);
    }
    if (status != 0) {
        return status;
    }
    std::cerr << "outcome: " << run.Level().Summary() << "\n";
    return run.Conclude(std::cerr);
}

int Validate(const std::vector<std::string>& args) {
    std::optional<std::filesystem::path> assets;
    std::vector<std::filesystem::path> paths;
    // The callbacks below write into `assets` and `paths` by reference during Parse, so both must
    // be declared before it and read only after it.
    OptionParser parser;
    parser.AddValue("--assets", [&assets](const std::string&, const std::string& value) { assets = value; });
    parser.AcceptPositional([&paths](const std::string& argument) { paths.emplace_back(argument); });
    parser.Parse(args);
    // Only a folder named by the user is checked here; without the option FindAssets is handed the
    // empty optional and picks the folder itself.
    if (assets) {
        CheckAssetsFolder(*assets, "--assets");
    }
    const ValidationReport report = ValidateContent(FindAssets(assets), paths);
    std::cerr << report.errors.Format();
    std::cout << "checked " << report.scenes << " scenes, " << report.templates << " templates, "
              << report.buildLists << " build list; " << report.errors.Count() << " errors\n";
    return report.errors.Empty() ? 0 : 1;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    // Drops the program's name; the range needs an `argc` of at least 1.
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (all.empty() || all[0] == "help" || all[0] == "--help" || all[0] == "-h") {
        std::cout << Usage;
        // The same text is an answer when asked for and a usage error when no command was given,
        // hence 0 or 2.
        return all.empty() ? 2 : 0;
    }
    if (all[0] == "version" || all[0] == "--version") {
        std::cout << "stillshot " << STILLSHOT_VERSION << "\n";
        return 0;
    }
    const std::string command = all[0];
    const std::vector<std::string> args(all.begin() + 1, all.end());
    // Only UsageError is turned into a status here; another exception type passes on to the
    // caller.
    try {
        if (command == "run") {
            if (WantsHelp(args)) {
                std::cout << RunHelp << SharedOptionsHelp;
                return 0;
            }
            return Run(args, false);
        }
        if (command == "play") {
            // Unlike the other commands, `play` has no help check here: "--help" reaches RunPlay
            // among its arguments.
            return RunPlay(args);
        }
        if (command == "inspect") {
            if (WantsHelp(args)) {
                std::cout << InspectHelp;
                return 0;
            }
            return Run(args, true);
        }
        if (command == "validate") {
            if (WantsHelp(args)) {
                std::cout << ValidateHelp;
                return 0;
            }
            return Validate(args);
        }
        if (command == "roll-look") {
            if (WantsHelp(args)) {
                std::cout << RollLookHelp;
                return 0;
            }
            return RollLookCommand(args);
        }
        if (command == "balance") {
            if (WantsHelp(args)) {
                std::cout << BalanceHelp;
                return 0;
            }
            return RunBalance(args);
        }
        if (command == "map") {
            if (WantsHelp(args)) {
                std::cout << MapHelp;
                return 0;
            }
            return MapCommand(args);
        }
        // Thrown inside the try block, so an unknown command is reported in the same form and with
        // the same status as a bad option.
        throw UsageError{"unknown command '" + command + "'; try `stillshot help`"};
    } catch (const UsageError& error) {
        std::cerr << "stillshot: " << error.message << "\n";
        return 2;
    }
}

}  // namespace app
