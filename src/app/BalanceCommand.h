#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/BalanceReport.h"
#include "app/Options.h"

namespace app {

// The options of `balance`.
struct BalanceOptions {
    std::optional<std::filesystem::path> assets;
    int firstLevel = 1;
    std::optional<int> lastLevel;  // default: the last level of the build list
    int runs = 3;                  // games a level and setting
    std::vector<double> reactions{0.25};
    std::vector<double> errors{0.0};
    BotKind bot = BotKind::Aim;
    std::optional<int> jobs;  // child processes at once; default: the machine's cores
    std::filesystem::path out = "balance.json";
    std::optional<std::filesystem::path> chart;
};

extern const char* const BalanceHelp;

// Reads the options of `balance` from args (after the subcommand); wrong ones throw UsageError.
BalanceOptions ParseBalanceOptions(const std::vector<std::string>& args);

// The bot's seed for one game, mixed from the level, the setting's values and the run's index, so
// that a game replays alike whatever else the balancing run holds.
std::int32_t GameSeed(int level, const BotSetting& setting, int run);

// `stillshot balance`: every level of the range, `runs` times at each setting, each game its own
// headless `stillshot run` child process started from the manager scene with the level as saved
// progress; prints the Markdown table, writes the JSON report and the chart. Returns the exit status.
int RunBalance(const std::vector<std::string>& args);

}  // namespace app
