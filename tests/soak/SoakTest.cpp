// The aiming bot plays level after level in one process, on through the end-of-level menus' buttons
// as a player would, while the process's memory and the engine's counts of live objects, behaviours
// and running routines are sampled once each level has come to life. A leak across loads shows as
// a count above the one the same scene had the first time, or as memory that keeps growing.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "platform/engine/Engine.h"
#include "support/TemporaryFolder.h"

namespace {

constexpr int Levels = 200;
// The first levels fill the allocator's pools, the asset cache and the pools of the game; memory is
// measured against its size after them.
constexpr int WarmUpLevels = 10;
constexpr double AllowedGrowth = 0.05;
// Real seconds a level may take the bot, menus included, before the soak counts it as stuck.
constexpr double LevelTimeLimit = 180.0;

// Resident memory of this process in bytes.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Counts the scenes built, so that the soak knows a new level has loaded.
class LoadCounter : public platform::EngineService {
public:
    void SceneBuilt(platform::Scene&) override { ++_built; }
    int Built() const { return _built; }

private:
    int _built = 0;
};

struct Counts {
    std::size_t objects = 0;
    std::size_t behaviours = 0;
    std::size_t routines = 0;

    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& counts) {
    return out << counts.objects << " objects, " << counts.behaviours << " behaviours, " << counts.routines
               << " routines";
}

Counts CountsOf(platform::Engine& engine) {
    Counts counts;
    engine.Scenes().ForEachLoadedObject([&counts](platform::SceneObject&) { ++counts.objects; });
    counts.behaviours = engine.GetLifecycle().BehaviourCount();
    counts.routines = engine.Routines().RunningCount();
    return counts;
}

TEST(Soak, TheBotPlaysTwoHundredLevelsOnThroughTheMenusWithFlatMemoryAndCountsAtTheirBaseline) {
    testing_support::TemporaryFolder folder;
    app::RunOptions options;
    options.prefs = folder.Path() / "prefs.json";
    options.bot.kind = app::BotKind::Aim;
    options.bot.continueAfterOutcome = true;
    app::Runner run;
    std::string error;
    ASSERT_TRUE(run.Prepare(options, app::FramePacing::Fixed, error)) << error;
    platform::Engine& engine = run.GetEngine();
    engine.GetLog().SetEcho(false);
    const LoadCounter& loads = engine.AddService<LoadCounter>();
    std::ostringstream err;
    ASSERT_TRUE(run.LoadStartScene(err)) << err.str();

    std::map<int, Counts> baseline;  // by build index: the counts of the scene's first load
    std::size_t warmMemory = 0;
    std::size_t mostMemory = 0;
    int levelsPlayed = 0;
    int sampledLoads = loads.Built();  // the manager scene is no level
    double levelStart = 0.0;
    while (levelsPlayed < Levels) {
        engine.Tick(options.frameDelta);
        const double now = engine.GetTime().RealSinceStart();
        ASSERT_LT(now - levelStart, LevelTimeLimit) << "level " << levelsPlayed << " never ended";
        if (loads.Built() == sampledLoads) {
            continue;
        }
        // Just after the load took effect at the end of the frame, before the level's first frame.
        sampledLoads = loads.Built();
        levelStart = now;
        ++levelsPlayed;
        const int scene = engine.Scenes().ActiveSceneIndex();
        const Counts counts = CountsOf(engine);
        const auto [first, isFirst] = baseline.emplace(scene, counts);
        EXPECT_EQ(counts, first->second) << "level " << levelsPlayed << " in scene " << scene;
        const std::size_t memory = ResidentBytes();
        if (levelsPlayed == WarmUpLevels) {
            warmMemory = memory;
        }
        mostMemory = std::max(mostMemory, levelsPlayed >= WarmUpLevels ? memory : 0);
    }
    EXPECT_EQ(engine.GetLog().ErrorCount(), 0u);
    // Each victory saves the next level: most of the loads came through NEXT, not RETRY.
    const int reached = engine.Prefs().GetInt("CurrentLevel", 1);
    EXPECT_GT(reached, Levels / 2) << "the bot won only " << reached - 1 << " of " << Levels << " levels";
    EXPECT_GE(baseline.size(), 2u) << "the levels went through one scene only";
    ASSERT_GT(warmMemory, 0u);
    EXPECT_LE(static_cast<double>(mostMemory), static_cast<double>(warmMemory) * (1.0 + AllowedGrowth))
        << "resident memory grew from " << warmMemory << " to " << mostMemory << " bytes";
    ::testing::Test::RecordProperty("residentAfterWarmUp", std::to_string(warmMemory));
    ::testing::Test::RecordProperty("residentMost", std::to_string(mostMemory));
    ::testing::Test::RecordProperty("levelReached", std::to_string(reached));
}

}  // namespace
