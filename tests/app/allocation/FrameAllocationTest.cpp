// A level played headless by the aiming bot allocates nothing on the heap in its steady frames:
// while the hero travels, and while a fight goes on between the moments that change it. A steady
// frame is one in which the run's full trace records nothing: no load, tap, shot, hub event, death,
// routine start or end, activation, animation parameter, text or time-scale change (nor the frame
// after a shot, in which its projectile first moves). Those moments
// may allocate (a load builds objects, a shot starts its own); the frames between them may not,
// with or without a trace being written. The blocks Bullet takes for its own pools and arrays
// (contact manifolds, solver arrays that grow to a new high-water mark) belong to the physics world
// and are counted apart: the test records them as the property "bulletBlocksInSteadyFrames".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "support/CaseName.h"
#include "support/HeapAllocations.h"
#include "support/JsonLines.h"
#include "support/TemporaryFolder.h"

namespace {

// Real seconds: longer than any level takes the bot to win or lose.
constexpr double LevelTimeLimit = 180.0;
// The failure message lists this many allocating frames at most.
constexpr std::size_t FramesListed = 20;

struct LevelCase {
    const char* name;
    int buildIndex;
    bool traced;  // the counted run writes the full trace to a file
};

void PrintTo(const LevelCase& level, std::ostream* out) { *out << level.name; }

// Level 1 is the shortest full level; level 10 has the longest route, the most fights and slow
// motion.
const LevelCase Levels[] = {
    {"Level01", 1, false},
    {"Level10", 10, false},
    {"Level01Traced", 1, true},
    {"Level10Traced", 10, true},
};

struct AllocatingFrame {
    std::uint64_t frame;
    std::size_t count;
};

// The heap allocations and Bullet's blocks of each frame of a played level, by frame number from 1.
struct PlayedLevel {
    std::vector<std::size_t> allocations;
    std::vector<std::size_t> bulletBlocks;
    bool decided = false;
};

app::RunOptions BotRun(int buildIndex, const std::filesystem::path& prefs) {
    app::RunOptions options;
    options.scene = std::to_string(buildIndex);
    options.bot.kind = app::BotKind::Aim;
    options.untilOutcome = true;
    options.seconds = LevelTimeLimit;
    options.prefs = prefs;
    return options;
}

// Plays the level to its outcome from no saved progress. The record of counts is reserved before
// the first frame, so that keeping it allocates nothing itself.
PlayedLevel Play(app::RunOptions options) {
    std::filesystem::remove(*options.prefs);
    app::Runner runner;
    std::string error;
    PlayedLevel played;
    if (!runner.Prepare(options, app::FramePacing::Fixed, error)) {
        ADD_FAILURE() << error;
        return played;
    }
    std::ostringstream loadErrors;
    if (!runner.LoadStartScene(loadErrors)) {
        ADD_FAILURE() << loadErrors.str();
        return played;
    }
    platform::Engine& engine = runner.GetEngine();
    const auto frameLimit = static_cast<std::size_t>(LevelTimeLimit / options.frameDelta);
    played.allocations.reserve(frameLimit);
    played.bulletBlocks.reserve(frameLimit);
    while (played.allocations.size() < frameLimit && !runner.Level().Decided()) {
        const std::size_t before = testing_support::HeapAllocations();
        const std::size_t bulletBefore = testing_support::BulletBlocks();
        engine.Tick(options.frameDelta);
        played.allocations.push_back(testing_support::HeapAllocations() - before);
        played.bulletBlocks.push_back(testing_support::BulletBlocks() - bulletBefore);
    }
    played.decided = runner.Level().Decided();
    runner.Finish();
    return played;
}

bool CallsProjectile(const platform::Json& record) {
    return record["kind"] == "event" && (record["name"] == "OnCallingBullet" || record["name"] == "OnCallingKnife");
}

// The frames that wrote at least one record to the trace file, and each frame after a projectile
// was fired: its first physics step sets a new body moving, which the physics world may take room
// for.
std::set<std::uint64_t> EventfulFrames(const std::filesystem::path& trace) {
    std::ifstream in(trace, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::uint64_t> frames;
    for (const platform::Json& record : testing_support::JsonLines(text)) {
        const auto frame = record["frame"].get<std::uint64_t>();
        frames.insert(frame);
        if (CallsProjectile(record)) {
            frames.insert(frame + 1);
        }
    }
    return frames;
}

std::string Listing(const std::vector<AllocatingFrame>& frames) {
    std::ostringstream text;
    for (std::size_t index = 0; index < frames.size() && index < FramesListed; ++index) {
        text << "  frame " << frames[index].frame << ": " << frames[index].count << " allocations\n";
    }
    if (frames.size() > FramesListed) {
        text << "  ... and " << frames.size() - FramesListed << " frames more\n";
    }
    return text.str();
}

class FrameAllocation : public ::testing::TestWithParam<LevelCase> {};

TEST_P(FrameAllocation, SteadyFramesAllocateNothing) {
    const LevelCase& level = GetParam();
    const testing_support::TemporaryFolder folder;
    const std::filesystem::path tracePath = folder.Path() / "trace.jsonl";
    app::RunOptions traced = BotRun(level.buildIndex, folder.Path() / "prefs.json");
    traced.trace = tracePath.string();
    // The traced run marks the frames in which something happens; a run is the same frame by frame
    // with or without its trace, so the marks hold for the untraced run too.
    const PlayedLevel tracedRun = Play(traced);
    const PlayedLevel played = level.traced ? tracedRun : Play(BotRun(level.buildIndex, folder.Path() / "prefs.json"));
    ASSERT_TRUE(played.decided) << "the bot did not finish the level in " << played.allocations.size() << " frames";
    ASSERT_EQ(played.allocations.size(), tracedRun.allocations.size());

    const std::set<std::uint64_t> eventful = EventfulFrames(tracePath);
    std::vector<AllocatingFrame> allocating;
    std::size_t steady = 0;
    std::size_t bulletBlocks = 0;
    // Frame 1 runs the starts of the scene just loaded.
    for (std::uint64_t frame = 2; frame <= played.allocations.size(); ++frame) {
        if (eventful.count(frame) > 0) {
            continue;
        }
        ++steady;
        bulletBlocks += played.bulletBlocks[frame - 1];
        if (const std::size_t count = played.allocations[frame - 1]; count > 0) {
            allocating.push_back({frame, count});
        }
    }
    RecordProperty("bulletBlocksInSteadyFrames", static_cast<int>(bulletBlocks));
    // Most frames of a level are steady: the test watches the bulk of the run.
    EXPECT_GT(steady, played.allocations.size() * 3 / 4);
    EXPECT_TRUE(allocating.empty()) << allocating.size() << " of " << steady
                                    << " steady frames allocated on the heap:\n"
                                    << Listing(allocating);
}

INSTANTIATE_TEST_SUITE_P(BotPlayed, FrameAllocation, ::testing::ValuesIn(Levels), testing_support::CaseName{});

}  // namespace
