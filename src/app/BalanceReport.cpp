/*
 * Sums played games up by level and setting, then writes the sums as a Markdown table, a JSON
 * report and an SVG chart. Summarise comes first: its rows feed the three writers, while
 * ReportJson also takes the raw games and the settings they index into. Rows hold plain sums;
 * shares and means are worked out while writing, and come out as 0 when there is nothing to divide
 * by. For the chart, AxisOf sets the reaction range, and ReactionAxis::X and Y turn values into
 * SVG units. No state is kept between calls, and the results go back to the caller as text or
 * JSON.
 */
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>

namespace app {

namespace {

// Rounds to a fixed count of decimals, so 0.25 with 1 decimal takes one digit after the point and
// 3.0 reads "3.0". snprintf cuts a text longer than 63 characters instead of overrunning the
// buffer.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Takes a share, not a percentage: 2 wins in 3 games come in as 0.667 and read "67 %". Shares
// above 1 pass through, which a hit rate can need.
std::string Percent(double share) {
    return Fixed(share * 100.0, 0) + " %";
}

// Adds one game to the running sums. The outcome is compared as text, so a game with a string
// other than these four still counts in games, kills and shots but in none of the four outcome
// tallies.
void Add(SettingSummary& summary, const GameResult& game) {
    ++summary.games;
    summary.wins += game.outcome == "victory" ? 1 : 0;
    summary.heroShot += game.outcome == "defeat-hero" ? 1 : 0;
    summary.hostageShot += game.outcome == "defeat-hostage" ? 1 : 0;
    summary.undecided += game.outcome == "none" ? 1 : 0;
    summary.kills += game.kills;
    summary.shots += game.shots;
    summary.timeouts += game.timeouts;
    summary.levelSeconds += game.levelSeconds;
}

// The chart's frame, in SVG user units.
constexpr double ChartWidth = 760.0;
constexpr double ChartHeight = 480.0;
// The plot ends at 560 of 760 units; the strip to its right holds the legend, which starts at x
// 580.
constexpr double PlotLeft = 70.0;
constexpr double PlotRight = 560.0;
constexpr double PlotTop = 50.0;
constexpr double PlotBottom = 410.0;
// One colour a level for ten levels, in a ramp from yellow-green to deep violet, so that the order
// of the lines reads as the order of the levels; an eleventh level starts the ramp again.
constexpr const char* LevelColours[] = {"#c0d42b", "#7ccf4c", "#3fbc73", "#22a386", "#1f8a8c",
                                        "#29718e", "#355a8c", "#433e85", "#482173", "#3b0a4f"};
// Indexed by the error's place in the chart's list, the first being solid. A fifth error starts
// again with the solid line, so the legend text is then what tells the two apart.
constexpr const char* ErrorDashes[] = {"", "8 5", "2 4", "12 4 2 4"};

struct ReactionAxis {
    double low = 0.0;
    double high = 1.0;

    double X(double reaction) const {
        return PlotLeft + (reaction - low) / (high - low) * (PlotRight - PlotLeft);
    }
};

// Needs at least one summary, since it starts from front(); WinRateChart returns before this call
// when there are none.
ReactionAxis AxisOf(const std::vector<SettingSummary>& summaries) {
    double low = summaries.front().setting.reaction;
    double high = low;
    for (const SettingSummary& summary : summaries) {
        low = std::min(low, summary.setting.reaction);
        high = std::max(high, summary.setting.reaction);
    }
    // One reaction time alone still gets an axis around it.
    if (high - low < 1e-9) {
        // A lone 0.25 gives the axis 0 to 0.5 and sits in the middle. A lone 0.1 is held at 0 on
        // the left, so the axis shows no negative time and still spans 0.5.
        low = std::max(0.0, low - 0.25);
        high = low + 0.5;
    }
    return {low, high};
}

// A line's stroke: the level's colour, and the error's dash pattern unless it is solid.
std::string Stroke(const char* colour, const char* dash) {
    std::string stroke = std::string("stroke='") + colour + "' stroke-width='2.5'";
    if (dash[0] != '\0') {
        stroke += std::string(" stroke-dasharray='") + dash + "'";
    }
    return stroke;
}

// SVG's y grows downwards, hence the subtraction: a win rate of 0 lies at 410, 0.5 at 230 and 1 at
// 50.
double Y(double winRate) {
    return PlotBottom - winRate * (PlotBottom - PlotTop);
}

// Ticks at the reaction times played.
void DrawAxes(std::ostringstream& svg, const ReactionAxis& axis, const std::set<double>& reactions) {
    // Five grid lines, at 0, 25, 50, 75 and 100 %. The win rate axis has this fixed range whatever
    // the results, so charts of different runs compare by eye.
    for (int step = 0; step <= 4; ++step) {
        const double rate = step / 4.0;
        svg << "<line x1='" << PlotLeft << "' y1='" << Fixed(Y(rate), 1) << "' x2='" << PlotRight << "' y2='"
            << Fixed(Y(rate), 1) << "' stroke='#dddddd'/>\n"
            << "<text x='" << PlotLeft - 8 << "' y='" << Fixed(Y(rate) + 4, 1) << "' text-anchor='end'>"
            << Percent(rate) << "</text>\n";
    }
    for (const double reaction : reactions) {
        svg << "<line x1='" << Fixed(axis.X(reaction), 1) << "' y1='" << PlotTop << "' x2='"
            << Fixed(axis.X(reaction), 1) << "' y2='" << PlotBottom << "' stroke='#eeeeee'/>\n"
            << "<text x='" << Fixed(axis.X(reaction), 1) << "' y='" << PlotBottom + 20
            << "' text-anchor='middle'>" << ShortestDecimal(reaction) << "</text>\n";
    }
    // The two axis lines come after the grid, so that they cover the paler lines running along the
    // plot's edges.
    svg << "<line x1='" << PlotLeft << "' y1='" << PlotBottom << "' x2='" << PlotRight << "' y2='"
        << PlotBottom << "' stroke='#333333'/>\n"
        << "<line x1='" << PlotLeft << "' y1='" << PlotTop << "' x2='" << PlotLeft << "' y2='" << PlotBottom
        << "' stroke='#333333'/>\n"
        << "<text x='" << (PlotLeft + PlotRight) / 2 << "' y='" << PlotBottom + 45
        << "' text-anchor='middle'>bot reaction time (real seconds)</text>\n"
        << "<text x='20' y='" << (PlotTop + PlotBottom) / 2
        << "' text-anchor='middle' transform='rotate(-90 20 " << (PlotTop + PlotBottom) / 2
        << ")'>win rate</text>\n";
}

}  // namespace

// The fewest significant digits that read back as the same double, each try correctly rounded: the
// shortest round trip. Written with printf, since the browser toolchain's library has no
// floating-point to_chars.
std::string ShortestDecimal(double value) {
    char text[32];
    // max_digits10 (17) digits are enough for any finite double to read back, so the loop ends
    // with a faithful text at the latest there. For 0.25, one digit gives "0.2", which reads back
    // as another value, and two give "0.25".
    for (int digits = 1; digits <= std::numeric_limits<double>::max_digits10; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    // A whole number reads as one ("40", not "4e+01"), as the shortest round trip writes it.
    if (std::strchr(text, 'e') != nullptr && std::abs(value) < 1e15 && value == std::trunc(value)) {
        std::snprintf(text, sizeof(text), "%.0f", value);
    }
    return text;
}

// Gives one row for each pair of level and setting, even when no game matches; such a row has 0
// games. A game whose level is not in levels enters no row.
std::vector<SettingSummary> Summarise(const std::vector<GameResult>& games, const std::vector<int>& levels,
                                      const std::vector<BotSetting>& settings) {
    std::vector<SettingSummary> summaries;
    for (const int level : levels) {
        for (std::size_t setting = 0; setting < settings.size(); ++setting) {
            SettingSummary summary;
            summary.level = level;
            summary.setting = settings[setting];
            for (const GameResult& game : games) {
                // Settings match by index, not by value, so no doubles are compared and two equal
                // settings keep separate rows. The games' indices must therefore refer to this
                // same settings vector.
                if (game.level == level && game.setting == setting) {
                    Add(summary, game);
                }
            }
            summaries.push_back(summary);
        }
    }
    return summaries;
}

std::string MarkdownTable(const std::vector<SettingSummary>& summaries) {
    std::ostringstream table;
    table << "| level | reaction s | error px | games | win rate | hero shot | hostage shot | undecided "
             "| kills | shots | hit rate | timeouts | level time s |\n"
          << "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // The cells must follow the order and number of the header's 13 columns. Kills, shots,
    // timeouts and level time are means per game here, while the outcome columns other than the
    // win rate are counts.
    for (const SettingSummary& each : summaries) {
        table << "| " << each.level << " | " << ShortestDecimal(each.setting.reaction) << " | "
              << ShortestDecimal(each.setting.error) << " | " << each.games << " | "
              << Percent(each.WinRate()) << " | " << each.heroShot << " | " << each.hostageShot << " | "
              << each.undecided << " | " << Fixed(each.PerGame(each.kills), 1) << " | "
              << Fixed(each.PerGame(each.shots), 1) << " | " << Percent(each.HitRate()) << " | "
              << Fixed(each.PerGame(each.timeouts), 1) << " | " << Fixed(each.PerGame(each.levelSeconds), 1)
              << " |\n";
    }
    return table.str();
}

// ordered_json keeps the keys in the order written, so reports of two runs line up when compared.
// Rates and means go in unrounded, unlike in the table.
nlohmann::ordered_json ReportJson(const std::string& bot, const std::vector<SettingSummary>& summaries,
                                  const std::vector<GameResult>& games,
                                  const std::vector<BotSetting>& settings) {
    // Made an array explicitly, so that a report without rows holds [] and not null.
    nlohmann::ordered_json results = nlohmann::ordered_json::array();
    for (const SettingSummary& each : summaries) {
        results.push_back({{"level", each.level},
                           {"reaction", each.setting.reaction},
                           {"error", each.setting.error},
                           {"games", each.games},
                           {"winRate", each.WinRate()},
                           {"losses", {{"heroShot", each.heroShot}, {"hostageShot", each.hostageShot}}},
                           {"undecided", each.undecided},
                           {"killsPerGame", each.PerGame(each.kills)},
                           {"shotsPerGame", each.PerGame(each.shots)},
                           {"hitRate", each.HitRate()},
                           {"timeoutsPerGame", each.PerGame(each.timeouts)},
                           {"levelSeconds", each.PerGame(each.levelSeconds)}});
    }
    nlohmann::ordered_json played = nlohmann::ordered_json::array();
    for (const GameResult& game : games) {
        // Each game carries its setting's values instead of the index, so a reader needs no
        // settings list. The index is not checked: game.setting must be below settings.size().
        played.push_back({{"level", game.level},
                          {"reaction", settings[game.setting].reaction},
                          {"error", settings[game.setting].error},
                          {"run", game.run},
                          {"seed", game.seed},
                          {"outcome", game.outcome},
                          {"kills", game.kills},
                          {"shots", game.shots},
                          {"timeouts", game.timeouts},
                          {"levelSeconds", game.levelSeconds}});
    }
    return {{"bot", bot}, {"results", results}, {"games", played}};
}

std::string WinRateChart(const std::vector<SettingSummary>& summaries) {
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << ChartWidth << "' height='" << ChartHeight
        << "' viewBox='0 0 " << ChartWidth << " " << ChartHeight
        << "' font-family='sans-serif' font-size='13' fill='#222222'>\n"
        << "<rect width='100%' height='100%' fill='#ffffff'/>\n"
        << "<text x='" << PlotLeft
        << "' y='28' font-size='17' font-weight='bold'>Win rate against reaction "
           "time</text>\n";
    // AxisOf cannot work on an empty list, so the chart ends here as a complete SVG with its title
    // alone.
    if (summaries.empty()) {
        svg << "</svg>\n";
        return svg.str();
    }
    const ReactionAxis axis = AxisOf(summaries);
    // Sets sort the levels, so colours run with rising level however the levels were asked for,
    // and give one tick for each reaction. Errors stay in order of first appearance, which picks
    // their dash pattern.
    std::set<int> levels;
    std::set<double> reactions;
    std::vector<double> errors;
    for (const SettingSummary& each : summaries) {
        levels.insert(each.level);
        reactions.insert(each.setting.reaction);
        if (std::find(errors.begin(), errors.end(), each.setting.error) == errors.end()) {
            errors.push_back(each.setting.error);
        }
    }
    DrawAxes(svg, axis, reactions);
    double legendY = PlotTop + 10;
    int line = 0;
    for (const int level : levels) {
        // This line is the counter of levels; the string of the same name further down hides it
        // only inside the inner loop. All errors of a level share one colour.
        const char* colour = LevelColours[static_cast<std::size_t>(line++) % std::size(LevelColours)];
        for (std::size_t error = 0; error < errors.size(); ++error) {
            std::vector<const SettingSummary*> points;
            for (const SettingSummary& each : summaries) {
                // Comparing doubles exactly works because errors holds unchanged copies of these
                // same values.
                if (each.level == level && each.setting.error == errors[error]) {
                    points.push_back(&each);
                }
            }
            // The polyline joins points in the order given, so reactions asked for as 0.5, 0.1,
            // 0.3 would otherwise draw a line doubling back.
            std::sort(points.begin(), points.end(), [](const SettingSummary* a, const SettingSummary* b) {
                return a->setting.reaction < b->setting.reaction;
            });
            const std::string stroke = Stroke(colour, ErrorDashes[error % std::size(ErrorDashes)]);
            std::string line;
            for (const SettingSummary* point : points) {
                line += (line.empty() ? "" : " ") + Fixed(axis.X(point->setting.reaction), 1) + "," +
                        Fixed(Y(point->WinRate()), 1);
            }
            svg << "<polyline fill='none' " << stroke << " points='" << line << "'/>\n";
            // A polyline of one point shows nothing, so with a single reaction time these circles
            // are the only marks of the result.
            for (const SettingSummary* point : points) {
                svg << "<circle cx='" << Fixed(axis.X(point->setting.reaction), 1) << "' cy='"
                    << Fixed(Y(point->WinRate()), 1) << "' r='4' fill='" << colour << "'/>\n";
            }
            svg << "<line x1='580' y1='" << legendY << "' x2='610' y2='" << legendY << "' " << stroke
                << "/>\n"
                << "<text x='618' y='" << legendY + 4 << "'>level " << level << ", error "
                << ShortestDecimal(errors[error]) << " px</text>\n";
            // Counts on across levels, not just errors: the legend rows lie at 60, 82, 104 and so
            // on.
            legendY += 22;
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace app
