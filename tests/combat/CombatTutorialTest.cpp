/*
 * Drives the tutorial by raising combat and defeat events by hand and reads back which animation
 * triggers it fired. Start has to come first, as it picks the opening scene and the saved level
 * and builds the objects that the other helpers look up. Each event is followed by a few frames
 * before anything is checked. Triggers then lists everything fired since the run began, so order
 * and repeats both show.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "combat/PlayerAttackController.h"
#include "flow/EventsManager.h"
#include "flow/LevelManager.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/ManagedBuild.h"
#include "support/ProgramRun.h"

namespace {

using platform::Json;

// A level with the hub, an attack controller and the tutorial, whose element is a bare animation
// controller: it records every trigger it is given in the trace.
constexpr const char* LevelObjects = R"(
  {"name": "Hub", "components": [{"type": "EventsManager"}]},
  {"name": "Hero", "components": [{"type": "PlayerAttackController"}]},
  {"name": "Tutorial", "components": [{"type": "Canvas"},
     {"type": "CombatTutorial", "_combatTutorial": "#element:AnimationController", "_text": "#hint"}],
   "children": [
     {"id": "element", "name": "Element", "components": [{"type": "AnimationController"}]},
     {"id": "hint", "name": "Hint", "active": false}]})";

// A run starts in the manager scene with a saved level, or in a level scene directly (no manager).
class CombatTutorialTest : public ::testing::Test, protected testing_support::ManagedBuild {
protected:
    void Start(int startScene, std::optional<int> saved) {
        // Qualified because this Start hides the base class's one. Only "anim" records are traced,
        // the kind that Triggers reads.
        ManagedBuild::Start(LevelObjects, {"anim"}, startScene, saved);
    }

    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            engine->Tick(1.0 / 60.0);
        }
    }

    platform::SceneObject& Object(const std::string& path) const {
        return *engine->Scenes().ActiveScene()->Find(path);
    }
    const game::PlayerAttackController& Attack() const {
        return *Object("Hero").GetComponent<game::PlayerAttackController>();
    }
    // A whole phase from start to end. Tests that need to look or act in the middle of one raise
    // the two events themselves.
    void CombatPhase() {
        Attack().OnCombatStart.Raise();
        Frames(3);
        Attack().OnCombatEnd.Raise();
        Frames(3);
    }
    void Defeat() {
        game::EventsManager::Instance->OnDefeat.Raise(4.0f);
        Frames(3);
    }

    // The triggers the tutorial element was given, in order.
    std::vector<std::string> Triggers() {
        // The records are read from the trace's in-memory text, so pending ones must be flushed
        // first. The text is read from the beginning on every call and nothing is consumed.
        engine->GetTrace().Flush();
        std::vector<std::string> triggers;
        for (const Json& record : testing_support::JsonLines(trace.str())) {
            // Other objects may be animated too, so only the tutorial element's records count.
            if (record["object"] == "Tutorial/Element") {
                triggers.push_back(record["param"].get<std::string>());
            }
        }
        return triggers;
    }
    bool HintShown() const { return Object("Tutorial/Hint").ActiveSelf(); }
};

struct SilentRun {
    std::string name;
    int startScene;
    // Empty when the run starts without a stored level.
    std::optional<int> saved;
};

class CombatTutorialSilenceTest : public CombatTutorialTest,
                                  public ::testing::WithParamInterface<SilentRun> {};

TEST_P(CombatTutorialSilenceTest, CombatPhasesAndADefeatShowNothing) {
    Start(GetParam().startScene, GetParam().saved);
    CombatPhase();
    CombatPhase();
    Defeat();
    // Not even a Disappear is allowed: where the tutorial does not apply, a defeat must not try to
    // hide it.
    EXPECT_TRUE(Triggers().empty());
    EXPECT_FALSE(HintShown());
}

// The two runs rule the tutorial out separately: one has the manager but is on level two, the
// other opens the level one scene with no manager.
INSTANTIATE_TEST_SUITE_P(Runs, CombatTutorialSilenceTest,
                         ::testing::Values(SilentRun{"SavedLevelTwo", 0, 2},
                                           SilentRun{"LevelOneSceneWithoutManager", 1, std::nullopt}),
                         testing_support::CaseName{});

TEST_F(CombatTutorialTest, OnLevelOneOnlyTheFirstPhaseShowsIt) {
    Start(0, std::nullopt);
    // With nothing saved the manager starts at level 1. This is fatal on failure, since the
    // triggers expected below hold for that level only.
    ASSERT_EQ(game::LevelManager::Instance->CurrentLevel(), 1);
    Attack().OnCombatStart.Raise();
    Frames(3);
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"Appear"}));
    Attack().OnCombatEnd.Raise();
    Frames(3);
    // A second full phase and a defeat follow, and the list must still end with the first
    // Disappear.
    CombatPhase();
    Defeat();
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"Appear", "Disappear"}));
}

TEST_F(CombatTutorialTest, ADefeatBeforeTheFirstPhaseHidesItOnceAndDisarmsIt) {
    Start(0, 1);
    Defeat();
    CombatPhase();
    Defeat();
    // The defeat fires Disappear although nothing was shown, and it uses the tutorial up: the
    // later phase brings no Appear and the second defeat no further Disappear.
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"Disappear"}));
    EXPECT_FALSE(HintShown());
}

TEST_F(CombatTutorialTest, ADefeatDuringThePhaseHidesItOnceAndThePhasesEndAddsNothing) {
    Start(0, 1);
    Attack().OnCombatStart.Raise();
    Frames(3);
    Defeat();
    // The phase still ends after the defeat has hidden the element, and that must not fire a
    // second Disappear.
    Attack().OnCombatEnd.Raise();
    Frames(3);
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"Appear", "Disappear"}));
}

}  // namespace
