#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_support::Lines;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TemporaryFolder;
using Json = platform::Json;

const std::string FirstTap = std::string(STILLSHOT_SOURCE_ASSETS) + "/input/first-tap.json";

// The verdict is the last line on standard error, after the outcome line.
std::string Verdict(const std::string& err) {
    const std::vector<std::string> lines = Lines(err);
    return lines.empty() ? "" : lines.back();
}

// The frame named by "diverged ... by frame N", or 0 when the verdict names none.
std::uint64_t DivergedBy(const std::string& verdict) {
    std::smatch match;
    static const std::regex Frame("by frame ([0-9]+)");
    return std::regex_search(verdict, match, Frame) ? std::stoull(match[1].str()) : 0;
}

Json ReadJson(const std::filesystem::path& file) {
    return Json::parse(ReadFile(file));
}

void WriteJson(const std::filesystem::path& file, const Json& document) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << document.dump();
}

// The deltas as one number a frame, undoing the runs.
std::vector<double> Expand(const Json& runs) {
    std::vector<double> deltas;
    for (const Json& entry : runs) {
        if (entry.is_array()) {
            deltas.insert(deltas.end(), entry[1].get<std::size_t>(), entry[0].get<double>());
        } else {
            deltas.push_back(entry.get<double>());
        }
    }
    return deltas;
}

// A level played by the aiming bot after the first tap, recorded headless: replayed, it matches
// and writes the same trace line for line, whichever kinds are written.
class RecordedRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto recorded = RunProgram({"run", "--scene", "1", "--seconds", "8", "--input", FirstTap, "--bot", "aim",
                                          "--prefs", (folder.Path() / "p.json").string(), "--record", replay.string(),
                                          "--trace", (folder.Path() / "recorded.jsonl").string()},
                                         folder);
        ASSERT_EQ(recorded.status, 0) << recorded.err;
        testing_support::ExpectOnlyTheOutcomeLine(recorded.err);
    }

    testing_support::ProgramOutcome Replay(const std::filesystem::path& file, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"run", "--replay", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(args, folder);
    }

    TemporaryFolder folder;
    std::filesystem::path replay = folder.Path() / "game.replay.json";
};

TEST_F(RecordedRun, ReplaysToTheSameTraceAndSaysItMatched) {
    const auto replayed = Replay(replay, {"--trace", (folder.Path() / "replayed.jsonl").string()});
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_THAT(Verdict(replayed.err), StartsWith("replay: matched the recorded run (480 frames"));
    const std::string recorded = ReadFile(folder.Path() / "recorded.jsonl");
    EXPECT_GT(Lines(recorded).size(), 50u);
    EXPECT_EQ(Lines(ReadFile(folder.Path() / "replayed.jsonl")), Lines(recorded));
    // Recording changes nothing of the game: the same run unrecorded ends the same way.
    const auto unrecorded = RunProgram({"run", "--scene", "1", "--seconds", "8", "--input", FirstTap, "--bot", "aim",
                                        "--prefs", (folder.Path() / "p2.json").string()},
                                       folder);
    EXPECT_EQ(Lines(replayed.err).front(), Lines(unrecorded.err).front());
}

TEST_F(RecordedRun, MatchesWhateverTraceItWrites) {
    for (const std::vector<std::string>& output :
         std::vector<std::vector<std::string>>{{}, {"--trace", "-", "--trace-kinds", "end"}}) {
        const auto replayed = Replay(replay, output);
        EXPECT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_THAT(Verdict(replayed.err), StartsWith("replay: matched"));
    }
}

// One frame's delta changed in the file: the replay reports a divergence at that frame or later,
// never a match, wherever the frame lies.
TEST_F(RecordedRun, ReportsAChangedDeltaAsADivergenceAtOrAfterItsFrame) {
    for (const std::size_t frame : {1u, 2u, 61u, 240u, 479u, 480u}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Json document = ReadJson(replay);
        std::vector<double> deltas = Expand(document["deltas"]);
        deltas[frame - 1] += 0.001;
        document["deltas"] = deltas;
        const std::filesystem::path changed = folder.Path() / "changed.json";
        WriteJson(changed, document);
        const auto replayed = Replay(changed);
        EXPECT_EQ(replayed.status, 1) << replayed.err;
        EXPECT_THAT(Verdict(replayed.err), StartsWith("replay: diverged from the recorded run by frame"));
        EXPECT_GE(DivergedBy(Verdict(replayed.err)), frame);
    }
}

// A tap added to the script (on the weapon menu's left button, before the start) changes the run.
TEST_F(RecordedRun, ReportsAnAddedTapAsADivergence) {
    Json document = ReadJson(replay);
    document["input"] = Json::parse(R"([{"at": 0.25, "tap": [230, 360]}, {"at": 0.5, "tap": [540, 960]}])");
    const std::filesystem::path changed = folder.Path() / "changed.json";
    WriteJson(changed, document);
    const auto replayed = Replay(changed);
    EXPECT_EQ(replayed.status, 1);
    EXPECT_THAT(Verdict(replayed.err), HasSubstr("diverged"));
}

// Recorded by another version whose behaviour differed: both versions are named, and the verdict
// says the behaviour changed. The same file with only the version changed still matches.
TEST_F(RecordedRun, NamesBothVersionsWhenAnotherVersionBehavedOtherwise) {
    Json document = ReadJson(replay);
    document["version"] = "0.0.1";
    const std::filesystem::path older = folder.Path() / "older.json";
    WriteJson(older, document);
    const auto same = Replay(older);
    EXPECT_EQ(same.status, 0);
    EXPECT_THAT(Verdict(same.err), StartsWith("replay: matched"));

    document["hash"] = "0000000000000000";
    WriteJson(older, document);
    const auto changed = Replay(older);
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(DivergedBy(Verdict(changed.err)), 480u);
    EXPECT_THAT(Verdict(changed.err), HasSubstr("recorded with stillshot 0.0.1, replayed with stillshot " +
                                                std::string(STILLSHOT_VERSION) +
                                                ": the behaviour changed between these versions"));
}

TEST_F(RecordedRun, RefusesAMalformedFileWithItsPlace) {
    Json document = ReadJson(replay);
    document["inputs"] = Json::parse(R"([[3, "wheel", 1]])");
    const std::filesystem::path broken = folder.Path() / "broken.json";
    WriteJson(broken, document);
    const auto replayed = Replay(broken);
    EXPECT_EQ(replayed.status, 2);
    EXPECT_THAT(replayed.err, HasSubstr(broken.string() + ": /inputs/0: unknown input 'wheel'"));

    std::ofstream(broken, std::ios::binary | std::ios::trunc) << "{\"format\": ";
    const auto cut = Replay(broken);
    EXPECT_EQ(cut.status, 2);
    EXPECT_THAT(cut.err, HasSubstr(broken.string()));
}

TEST(ReplayOptions, RefuseWhatWouldChangeTheRecordedStart) {
    TemporaryFolder folder;
    for (const std::string option : {"--input", "--prefs", "--record"}) {
        const auto run = RunProgram({"run", "--replay", "r.json", option, "x.json"}, folder);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, HasSubstr(option + " does not go with it"));
    }
}

}  // namespace
