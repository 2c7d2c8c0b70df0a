#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// One bot setting of a balancing run: how fast the bot reacts and how far its taps stray.
struct BotSetting {
    double reaction = 0.25;  // real seconds
    double error = 0.0;      // pixels
};

// One game the bot played: a level, a setting, the run's index and seed, and what the run's `end`
// record told.
struct GameResult {
    int level = 1;
    std::size_t setting = 0;  // index into the report's settings
    int run = 0;
    std::int32_t seed = 0;
    std::string outcome;  // "victory", "defeat-hero", "defeat-hostage" or "none"
    int kills = 0;
    int shots = 0;
    int timeouts = 0;
    double levelSeconds = 0.0;  // real seconds
};

// The games of one level at one setting, summed up.
struct SettingSummary {
    int level = 1;
    BotSetting setting;
    int games = 0;
    int wins = 0;
    int heroShot = 0;
    int hostageShot = 0;
    int undecided = 0;
    int kills = 0;  // summed over the games, as are shots and timeouts
    int shots = 0;
    int timeouts = 0;
    double levelSeconds = 0.0;

    double WinRate() const { return games > 0 ? static_cast<double>(wins) / games : 0.0; }
    // Kills per shot: a pellet spray or a barrel can take more than one enemy with one shot.
    double HitRate() const { return shots > 0 ? static_cast<double>(kills) / shots : 0.0; }
    double PerGame(double total) const { return games > 0 ? total / games : 0.0; }
};

// The shortest decimal that reads back as the value: a setting as it was given (0.25, 1.5, 40).
std::string ShortestDecimal(double value);

// Sums the games up by level, then setting, in the order levels and settings were asked for.
std::vector<SettingSummary> Summarise(const std::vector<GameResult>& games, const std::vector<int>& levels,
                                      const std::vector<BotSetting>& settings);

// The summaries as a Markdown table, a header line and one line a level and setting.
std::string MarkdownTable(const std::vector<SettingSummary>& summaries);
// The summaries and every game, for tools and for comparing two balancing runs.
nlohmann::ordered_json ReportJson(const std::string& bot, const std::vector<SettingSummary>& summaries,
                                  const std::vector<GameResult>& games,
                                  const std::vector<BotSetting>& settings);
// An SVG chart of win rate against reaction time: one line a level (and a dash pattern an error).
std::string WinRateChart(const std::vector<SettingSummary>& summaries);

}  // namespace app
