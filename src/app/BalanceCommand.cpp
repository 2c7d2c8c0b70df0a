/*
 * Plays a batch of headless games as child processes and turns their results into a table, a JSON
 * report and an optional chart. RunBalance parses the options, which also probes the output paths,
 * then constructs a Balance, which plans each game with its seed and files. Play keeps children
 * running up to the job limit and reads each one's last trace record back into the planned game.
 * Results are therefore reported in planned order, whatever order the children end in. The reports
 * are written only when the whole batch succeeded, and destroying the Balance removes the games'
 * files.
 */
#include "app/BalanceCommand.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "app/OptionParser.h"
#include "platform/io/JsonFile.h"

// POSIX leaves this declaration to the program; Start passes it on so that a child inherits the
// environment.
extern char** environ;

namespace app {

namespace {

// Real seconds a game may last before it counts as undecided: a shipped level takes some 35 s with
// its slowed combat phases, so this leaves room for levels five times as long.
constexpr const char* GameSecondsLimit = "180";
constexpr int MostLevels = 10000;
constexpr int MostRuns = 100000;
constexpr int MostJobs = 1024;

// The range is checked on the long long before narrowing, so a number too large for an int is
// refused rather than wrapped. This relies on `most` itself fitting an int.
int ParseCount(const std::string& text, const std::string& option, int most) {
    const long long value = ParseWhole(text, option);
    if (value < 1 || value > most) {
        throw UsageError{option + " expects a whole number from 1 to " + std::to_string(most) + ", got '" +
                         text + "'"};
    }
    return static_cast<int>(value);
}

void ParseLevels(const std::string& text, const std::string& option, BalanceOptions& options) {
    const std::size_t dash = text.find('-');
    // Without a dash, `dash` is npos and substr takes the whole text: "5" gives levels 5 to 5,
    // while "3-7" splits into "3" and "7".
    options.firstLevel = ParseCount(text.substr(0, dash), option, MostLevels);
    options.lastLevel = dash == std::string::npos ? options.firstLevel
                                                  : ParseCount(text.substr(dash + 1), option, MostLevels);
    if (*options.lastLevel < options.firstLevel) {
        throw UsageError{option + " expects A-B with A at most B, got '" + text + "'"};
    }
}

// Keeps the values in the order given and does not remove repeats. Both ends of the range are
// allowed, so 0 is a valid reaction time or aim error.
std::vector<double> ParseList(const std::string& text, const std::string& option, double most) {
    std::vector<double> values;
    for (const std::string& item : SplitList(text)) {
        const double value = ParseNumber(item, option);
        if (value < 0.0 || value > most) {
            throw UsageError{option + " expects values from 0 to " + std::to_string(static_cast<int>(most)) +
                             ", got '" + item + "'"};
        }
        values.push_back(value);
    }
    if (values.empty()) {
        throw UsageError{option + " expects a comma-separated list of numbers, got '" + text + "'"};
    }
    return values;
}

// Scrambles 64 bits so that neighbouring inputs such as levels 1 and 2 end far apart. Each step
// can be undone, so different inputs give different outputs. The addition matters for zero, which
// the shifts and multiplications alone would leave at zero.
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// Copies the double's representation instead of converting its value: a cast to an integer would
// turn both 0.25 and 0.5 into 0 and give their games the same seed.
std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The levels the build list holds: every scene after the manager scene.
int LevelsInBuild(const std::filesystem::path& assets) {
    std::ifstream file(assets / "build.json");
    // With exceptions off, a missing or malformed file yields a discarded value, which is no
    // object and so ends in the UsageError below.
    const platform::Json build = platform::Json::parse(file, nullptr, false);
    // The order counts: operator[] on a const Json requires the key to exist, so contains must
    // come first. Two scenes are the least that leave a level beside the manager scene; 11 scenes
    // give 10 levels.
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array() ||
        build["scenes"].size() < 2) {
        throw UsageError{"the build list '" + (assets / "build.json").string() + "' holds no level"};
    }
    return static_cast<int>(build["scenes"].size()) - 1;
}

// Gives empty text for a file that is missing or empty, so a failure message can be printed
// without checking for the file first.
std::string ReadText(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// Opens the file for appending, which makes it but keeps what it holds, to refuse an unwritable
// path before any game is played.
void CheckWritable(const std::filesystem::path& file, const std::string& option) {
    // Cleared so that the message cannot quote an error left by some earlier call.
    errno = 0;
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    if (!probe) {
        throw UsageError{option + " '" + file.string() + "' cannot be written: " + SystemReason(errno)};
    }
}

// One game to play, and where its child process keeps its files.
struct Game {
    // PlanGames sets the level, setting index, run and seed; the outcome and the counts arrive
    // only through ReadEnd, once the child has ended.
    GameResult result;
    std::filesystem::path prefs;
    std::filesystem::path trace;
    std::filesystem::path errors;
};

// Owns the scratch folder and the plan of games. Copying is deleted because each copy's destructor
// would remove the folder the other still uses.
class Balance {
public:
    explicit Balance(const BalanceOptions& options);
    ~Balance();
    Balance(const Balance&) = delete;
    Balance& operator=(const Balance&) = delete;

    // Plays every game; false, with the failures on `err`, when a child did not end its run.
    bool Play(std::ostream& err);
    const std::vector<Game>& Games() const { return _games; }
    const std::vector<int>& Levels() const { return _levels; }
    const std::vector<BotSetting>& Settings() const { return _settings; }

private:
    void PlanGames();
    // The child's id, or -1 with the system's error number in `failure`.
    pid_t Start(const Game& game, int& failure) const;
    // Reads the game's `end` record into its result; false when the child wrote none.
    bool ReadEnd(Game& game) const;
    void ShowProgress(std::size_t done) const;

    BalanceOptions _options;
    std::filesystem::path _assets;
    std::filesystem::path _program;
    // Named by process id, so that two balance commands running at once keep their files apart.
    std::filesystem::path _folder;
    std::vector<int> _levels;
    // GameResult::setting is an index into this list, so its order must not change once the games
    // are planned.
    std::vector<BotSetting> _settings;
    std::vector<Game> _games;
    bool _progress = false;
};

Balance::Balance(const BalanceOptions& options)
    : _options(options),
      _assets(std::filesystem::absolute(FindAssets(options.assets))),
      _program(std::filesystem::read_symlink("/proc/self/exe")),
      _folder(std::filesystem::temp_directory_path() / ("stillshot-balance-" + std::to_string(getpid()))),
      _progress(isatty(STDERR_FILENO) != 0) {
    // The argument of value_or is evaluated in any case, so a build list without levels is refused
    // even when --levels names the last one.
    const int last = options.lastLevel.value_or(LevelsInBuild(_assets));
    for (int level = options.firstLevel; level <= last; ++level) {
        _levels.push_back(level);
    }
    for (const double reaction : options.reactions) {
        for (const double error : options.errors) {
            _settings.push_back({reaction, error});
        }
    }
    std::filesystem::create_directories(_folder);
    PlanGames();
}

Balance::~Balance() {
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

// Lays the games out by level, then setting, then run, and names the files after the index in
// _games. With 2 settings and 3 runs, the second level's second setting and last run is (1 * 2 +
// 1) * 3 + 2 = 11, hence "game-11". It needs the levels, the settings and the folder to be ready.
void Balance::PlanGames() {
    for (const int level : _levels) {
        for (std::size_t setting = 0; setting < _settings.size(); ++setting) {
            for (int run = 0; run < _options.runs; ++run) {
                Game game;
                game.result.level = level;
                game.result.setting = setting;
                game.result.run = run;
                game.result.seed = GameSeed(level, _settings[setting], run);
                const std::string name = "game-" + std::to_string(_games.size());
                game.prefs = _folder / (name + ".prefs.json");
                game.trace = _folder / (name + ".trace");
                game.errors = _folder / (name + ".err");
                // Each game gets its own saved progress, so children running side by side cannot
                // change one another's level. The child starts at scene 0 and finds the level
                // here.
                std::ofstream(game.prefs) << platform::Json{{"CurrentLevel", level}}.dump() << "\n";
                _games.push_back(std::move(game));
            }
        }
    }
}

// Runs this same executable again with its `run` command. The trace is limited to `end` records
// for ReadEnd, and standard error goes to a file that Play prints if the game fails.
pid_t Balance::Start(const Game& game, int& failure) const {
    const BotSetting& setting = _settings[game.result.setting];
    std::vector<std::string> args = {_program.string(),
                                     "run",
                                     "--assets",
                                     _assets.string(),
                                     "--scene",
                                     "0",
                                     "--prefs",
                                     game.prefs.string(),
                                     "--bot",
                                     BotKindName(_options.bot),
                                     "--bot-reaction",
                                     ShortestDecimal(setting.reaction),
                                     "--bot-error",
                                     ShortestDecimal(setting.error),
                                     "--bot-seed",
                                     std::to_string(game.result.seed),
                                     "--seconds",
                                     GameSecondsLimit,
                                     "--until-outcome",
                                     "--trace",
                                     game.trace.string(),
                                     "--trace-kinds",
                                     "end"};
    // These pointers refer into `args`, which must neither change nor go out of scope before
    // posix_spawn returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, game.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = -1;
    // posix_spawn returns its error number instead of setting errno, which is why the number
    // travels through `failure`.
    failure = posix_spawn(&child, _program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return failure == 0 ? child : -1;
}

// Fills the free job slots, waits for one child to end, records its result and fills again: with 5
// games and 2 jobs, games 0 and 1 start together and game 2 starts when either ends. A failed game
// does not stop the others, but makes the result false.
bool Balance::Play(std::ostream& err) {
    // sysconf returns -1 when the count is unknown; without the lower bound of 1 that would become
    // a huge unsigned job limit.
    const std::size_t jobs = static_cast<std::size_t>(
        _options.jobs.value_or(static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)))));
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    std::size_t done = 0;
    bool launching = true;
    bool whole = true;
    // Every child started is waited for, even after a failure, so that none outlives the folder
    // that holds its files.
    while ((launching && next < _games.size()) || !running.empty()) {
        while (launching && next < _games.size() && running.size() < jobs) {
            int failure = 0;
            const pid_t child = Start(_games[next], failure);
            if (child < 0) {
                err << "stillshot balance: cannot start '" << _program.string()
                    << "': " << SystemReason(failure) << "\n";
                // Stops further starts only; the outer loop goes on until the children already
                // running have been collected.
                launching = false;
                whole = false;
                break;
            }
            running[child] = next++;
        }
        // Reached when a start failed with no other child alive; waitpid would have nothing to
        // wait for.
        if (running.empty()) {
            break;
        }
        int status = 0;
        const pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0) {
            // A signal interrupted the wait; no child was collected, so the bookkeeping is still
            // right and the wait can be repeated.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        const auto found = running.find(ended);
        // waitpid(-1) collects any child of the process, so an id that Play did not start is
        // passed over.
        if (found == running.end()) {
            continue;
        }
        Game& game = _games[found->second];
        // Removed before the next start, since the system may give a collected child's id to a new
        // one.
        running.erase(found);
        ShowProgress(++done);
        // The trace is read only after a normal exit with status 0, so a crashed child's partial
        // results are not taken over.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ReadEnd(game)) {
            whole = false;
            err << "stillshot balance: the game of level " << game.result.level << " with seed "
                << game.result.seed << " did not end its run:\n"
                << ReadText(game.errors);
        }
    }
    return whole;
}

// Only the last line counts. A missing or empty trace leaves `last` empty, which parses to a
// discarded value and gives false, as does a line cut short. The result is untouched unless the
// record passes the check; counts absent from it become 0.
bool Balance::ReadEnd(Game& game) const {
    std::ifstream file(game.trace);
    std::string line;
    std::string last;
    while (std::getline(file, line)) {
        last = line;
    }
    const platform::Json end = platform::Json::parse(last, nullptr, false);
    if (!end.is_object() || end.value("kind", "") != "end" || !end.contains("outcome") ||
        !end["outcome"].is_string()) {
        return false;
    }
    game.result.outcome = end.value("outcome", "none");
    game.result.kills = end.value("kills", 0);
    game.result.shots = end.value("shots", 0);
    game.result.timeouts = end.value("timeouts", 0);
    game.result.levelSeconds = end.value("levelSeconds", 0.0);
    return true;
}

// Redraws one line in place through the carriage return, and only on a terminal, so redirected
// output stays free of it. After 3 of 12 games, 3 * 40 / 12 fills 10 of the 40 cells. The division
// needs a planned game, which holds because Play calls this after one has ended.
void Balance::ShowProgress(std::size_t done) const {
    if (!_progress) {
        return;
    }
    constexpr std::size_t Width = 40;
    const std::size_t filled = done * Width / _games.size();
    std::cerr << "\r[" << std::string(filled, '#') << std::string(Width - filled, '.') << "] " << done << "/"
              << _games.size() << " games" << (done == _games.size() ? "\n" : "") << std::flush;
}

void WriteFile(const std::filesystem::path& file, const std::string& text, const std::string& option) {
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw UsageError{option + " '" + file.string() + "' cannot be written: " + SystemReason(errno)};
    }
}

}  // namespace

// The defaults below are plain text, so a changed default has to be repeated here.
const char* const BalanceHelp = R"(usage: stillshot balance [OPTIONS]

Plays every level of the range as a player meets it (from the manager scene, with the level as the
saved progress), with a bot, RUNS times at each setting of reaction time and aim error, each game a
headless `stillshot run` of its own, several at once. Prints a Markdown table per level and setting
(win rate, losses by hero shot and hostage shot, kills, shots, kills per shot, timed-out combat
phases, level time in real seconds), writes it with every game as JSON, and draws a chart.

  --levels A-B         the levels to play, or one level A (default: every level of the build list)
  --runs N             games a level and setting (default 3)
  --reaction LIST      the bot's reaction times, real seconds, comma-separated (default 0.25)
  --error LIST         the bot's aim errors, pixels, comma-separated (default 0)
  --bot aim|passive    the bot that plays (default aim)
  --jobs J             games played at once (default: the machine's cores)
  --out FILE           the JSON report (default balance.json)
  --chart FILE         an SVG chart of win rate against reaction time, a line a level
  --assets DIR         the content folder (default: assets/ here, else the source tree's)

Each game's bot seed is mixed from its level, setting and run index: the same options give the same
results.
)";

// Mixes after every part, so the order of the parts matters and swapping reaction and error gives
// another seed. It uses the setting's values, not its index: adding another reaction time to the
// list leaves the seeds of the existing games as they were.
std::int32_t GameSeed(int level, const BotSetting& setting, int run) {
    std::uint64_t seed = Mix(static_cast<std::uint64_t>(level));
    seed = Mix(seed ^ Bits(setting.reaction));
    seed = Mix(seed ^ Bits(setting.error));
    seed = Mix(seed ^ static_cast<std::uint64_t>(run));
    // Keeps the top 31 bits, so the seed lies between 0 and 2147483647 and is never negative.
    return static_cast<std::int32_t>(seed >> 33);
}

BalanceOptions ParseBalanceOptions(const std::vector<std::string>& args) {
    BalanceOptions options;
    // The handlers hold references to `options`, so Parse must run while it is in scope.
    OptionParser parser;
    parser.AddValue("--assets",
                    [&options](const std::string&, const std::string& value) { options.assets = value; });
    parser.AddValue("--levels", [&options](const std::string& option, const std::string& value) {
        ParseLevels(value, option, options);
    });
    parser.AddValue("--runs", [&options](const std::string& option, const std::string& value) {
        options.runs = ParseCount(value, option, MostRuns);
    });
    parser.AddValue("--reaction", [&options](const std::string& option, const std::string& value) {
        options.reactions = ParseList(value, option, 60.0);
    });
    parser.AddValue("--error", [&options](const std::string& option, const std::string& value) {
        options.errors = ParseList(value, option, 10000.0);
    });
    parser.AddValue("--bot", [&options](const std::string& option, const std::string& value) {
        options.bot = ParseBotKind(value, option);
    });
    parser.AddValue("--jobs", [&options](const std::string& option, const std::string& value) {
        options.jobs = ParseCount(value, option, MostJobs);
    });
    parser.AddValue("--out",
                    [&options](const std::string&, const std::string& value) { options.out = value; });
    parser.AddValue("--chart",
                    [&options](const std::string&, const std::string& value) { options.chart = value; });
    parser.Parse(args);
    if (options.assets) {
        CheckAssetsFolder(*options.assets, "--assets");
    }
    // Probing creates a missing file, so it comes after parsing: an option refused earlier leaves
    // no empty report behind.
    CheckWritable(options.out, "--out");
    if (options.chart) {
        CheckWritable(*options.chart, "--chart");
    }
    return options;
}

int RunBalance(const std::vector<std::string>& args) {
    const BalanceOptions options = ParseBalanceOptions(args);
    Balance balance(options);
    // Stops before any report, since win rates over an incomplete batch would mislead; the
    // failures are already on standard error.
    if (!balance.Play(std::cerr)) {
        return 1;
    }
    std::vector<GameResult> games;
    for (const Game& game : balance.Games()) {
        games.push_back(game.result);
    }
    // The games carry setting indices, so the settings passed here and to ReportJson must be the
    // list they were planned with.
    const std::vector<SettingSummary> summaries = Summarise(games, balance.Levels(), balance.Settings());
    std::cout << MarkdownTable(summaries);
    WriteFile(options.out,
              ReportJson(BotKindName(options.bot), summaries, games, balance.Settings()).dump(2) + "\n",
              "--out");
    if (options.chart) {
        WriteFile(*options.chart, WinRateChart(summaries), "--chart");
    }
    return 0;
}

}  // namespace app
