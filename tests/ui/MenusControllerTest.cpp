/*
 * Builds a small level from JSON text, raises a victory or a defeat on the hub and checks what
 * comes up, in which order and after how many real seconds. The fixture records animation, label
 * and activation events as text. The tests run frames until an object is switched on or a record
 * appears, then count records and read labels and pictures. The hub is reached through a static
 * instance, so a test works with one living level at a time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "flow/EventsManager.h"
#include "platform/render/Picture.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

// The end-of-level sequence on a small canvas: the hub, a hero to count kills, the title, the pause
// button, an optional blackout and the two menus, all inactive until the sequence shows them.
namespace {

using game::EventsManager;

constexpr double FrameTime = 1.0 / 60.0;  // real seconds
// One and a half frames: time moves in steps of 1/60 s, so a change can be seen a frame after its
// nominal moment, and the extra half absorbs rounding. A delay of 2.4 s may thus be measured as
// about 2.375 to 2.425.
constexpr double Tolerance = 1.5 * FrameTime;

// Used both in the scene text and in the hostage test, so the two cannot drift apart. It must
// differ from the enemy pictures, or that test could not tell a change.
const std::string HostagePicture = "pictures/EmoteHelp.png";

// Returns a comma-separated list of objects without enclosing brackets. `enemyEmotes` is pasted in
// as raw JSON, so it must itself be an array, such as `[]`. Without the blackout only the
// controller's reference is left out; the Blackout object stays in the scene, so a test can check
// that it remains inactive.
std::string Objects(bool withBlackout, const std::string& enemyEmotes) {
    // In references, "#body:AnimationController" means that component on the object with id
    // "body", and "#body/Glasses" its child. An object may be named before it is listed, as the
    // player does with "#body".
    return R"(
      {"name": "Hub", "components": [{"type": "EventsManager"}]},
      {"id": "player", "name": "Player", "components": [{"type": "Player", "_ragdoll": "#body:RagdollController",
        "_bodyAnimator": "#body:AnimationController", "_weaponCamera": "#weaponCamera:Camera",
        "_fpGun": "#gun:AnimationController", "_glasses": "#body/Glasses", "_viewAnimator": "#view:AnimationController",
        "_deathViewPoint": "#deathView", "_deathCameraController": "#deathCamera:DeathCameraController",
        "_spiralCameraController": "#orbit:SpiralCameraContoller", "_wpHandler": "#handler:WaypointsHandler"}]},
      {"id": "body", "name": "Body", "components": [
        {"type": "AnimationController"}, {"type": "RagdollController", "_animator": "#body:AnimationController"}],
       "children": [{"name": "Glasses"}]},
      {"id": "weaponCamera", "name": "Weapon Camera", "components": [{"type": "Camera"}]},
      {"id": "gun", "name": "Gun", "components": [{"type": "AnimationController"}]},
      {"id": "view", "name": "View", "components": [{"type": "AnimationController"}]},
      {"id": "deathView", "name": "Death View Point"},
      {"id": "deathCamera", "name": "Death Camera", "components": [{"type": "DeathCameraController"}]},
      {"id": "orbit", "name": "Orbit", "components": [{"type": "SpiralCameraContoller"}]},
      {"id": "handler", "name": "Handler", "components": [{"type": "WaypointsHandler"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "MenusController", "_defeatMenu": "#defeat:DefeatMenu", "_victoryMenu": "#victory:VictoryMenu",
         "_levelTitle": "#title:LevelTitle", "_homeButton": "#pause:AnimationController")" +
           std::string(withBlackout ? R"(, "_blackout": "#blackout:AnimationController")" : "") + R"(}],
       "children": [
        {"id": "title", "name": "Title", "components": [{"type": "LevelTitle", "_levelNumber": "#number:TextLabel",
           "_stateName": "#state:TextLabel", "_backgroundAnimator": "#background:AnimationController",
           "_stateNameAnimator": "#state:AnimationController"}]},
        {"id": "number", "name": "Number", "components": [{"type": "LayoutTransform"}, {"type": "TextLabel"}]},
        {"id": "background", "name": "Background", "active": false,
         "components": [{"type": "LayoutTransform"}, {"type": "Image"}, {"type": "AnimationController"}]},
        {"id": "state", "name": "State", "active": false,
         "components": [{"type": "LayoutTransform"}, {"type": "TextLabel"}, {"type": "AnimationController"}]},
        {"id": "pause", "name": "Pause", "active": false, "components": [{"type": "AnimationController"}]},
        {"id": "blackout", "name": "Blackout", "active": false, "components": [{"type": "AnimationController"}]},
        {"id": "victory", "name": "Victory", "active": false,
         "components": [{"type": "VictoryMenu", "_emote": "#victory/Emote:AnimationController",
                         "_button": "#victory/Next:AnimationController", "_killCount": "#victory/Kills:TextLabel"}],
         "children": [
           {"name": "Emote", "active": false, "components": [{"type": "AnimationController"}]},
           {"name": "Next", "active": false, "components": [{"type": "AnimationController"}]},
           {"name": "Kills", "components": [{"type": "LayoutTransform"}, {"type": "TextLabel"}]}]},
        {"id": "defeat", "name": "Defeat", "components": [{"type": "DefeatMenu",
            "_emote": "#defeat/Emote:AnimationController", "_button": "#defeat/Retry:AnimationController",
            "_emoteImage": "#defeat/Emote:Image", "_hostageEmote": ")" +
           HostagePicture + R"(", "_enemyEmotes": )" + enemyEmotes + R"(}],
         "children": [
           {"name": "Emote", "active": false, "components": [{"type": "Image"}, {"type": "AnimationController"}]},
           {"name": "Retry", "active": false, "components": [{"type": "AnimationController"}]}]}]})";
}

// The defeat menu starts active, as in the level canvas, so that it hears a hostage's death; the
// menus controller shows it again at its step.
class EndOfLevel {
public:
    explicit EndOfLevel(bool withBlackout = true,
                        const std::string& enemyEmotes = R"(["pictures/FaceDark.png", "pictures/FaceTan.png"])",
                        std::int32_t seed = 7) {
        // The trace is set up before the load, so that what happens during loading can be recorded
        // too. A test that counts another kind of record has to add the kind here, or it will
        // count zero.
        world.engine->GetTrace().OpenStream(trace);
        world.engine->GetTrace().SetKinds({"anim", "text", "active"});
        // Seeded before the load because the defeat picture is already chosen when the constructor
        // returns: the picture tests read it without running a frame of their own.
        world.engine->GetRandom().Seed(seed);
        world.LoadObjects(Objects(withBlackout, enemyEmotes));
    }

    // Dereferences the instance unchecked, so it may be called only while this level's hub is
    // loaded.
    EventsManager& Hub() const { return *EventsManager::Instance; }
    // The path must name an existing object, as the result is dereferenced unchecked. Inactive
    // objects are found as well, which the checks for "not shown yet" depend on.
    platform::SceneObject& Find(const std::string& path) const {
        return *world.engine->Scenes().ActiveScene()->Find(path);
    }
    bool Shown(const std::string& path) const { return Find(path).ActiveSelf(); }
    std::string Text(const std::string& path) const { return Find(path).GetComponent<platform::TextLabel>()->Text(); }
    // An image without a picture gives an empty name, so a comparison fails normally instead of
    // dereferencing null.
    std::string DefeatPicture() const {
        const auto& picture = Find("Canvas/Defeat/Emote").GetComponent<platform::Image>()->GetPicture();
        return picture != nullptr ? picture->AssetName() : "";
    }
    double Now() const { return world.engine->GetTime().RealSinceStart(); }
    // Real seconds from now until `path` is switched on (limit: ten seconds).
    double SecondsUntilShown(const std::string& path) {
        // The limit is about twice the longest wait expected here, 4.7 s.
        return world.SecondsUntil([&] { return Shown(path); }, 10.0);
    }
    // Counts over the whole trace since the engine was set up; nothing resets it between steps. An
    // expected count of one therefore also rules out an earlier occurrence.
    std::size_t Count(const std::string& needle) {
        world.engine->GetTrace().Flush();
        const std::string text = trace.str();
        std::size_t count = 0;
        // The search resumes one character after each hit, so overlapping hits count too: "aa"
        // occurs twice in "aaa".
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
            ++count;
        }
        return count;
    }

    // Declared first, so that it outlives the engine, whose end flushes the trace into it.
    std::ostringstream trace;
    testing_support::GameTestEngine world;
};

struct OutcomeCase {
    std::string name;
    bool victory;
    float delay;           // real seconds, as the raiser gives it
    bool withBlackout;
    double menuAfter;      // real seconds from the raise to the menu
    std::string title;
    std::string menu;      // object path of the menu that comes up
};

class EndOfLevelSequence : public ::testing::TestWithParam<OutcomeCase> {};

// The waits are real time: a slowed clock (combat's fifth) does not stretch them.
TEST_P(EndOfLevelSequence, ShowsBlackoutTitleAndMenuAtTheirRealTimes) {
    const OutcomeCase& c = GetParam();
    EndOfLevel level(c.withBlackout);
    // At a fifth of normal speed a wait on scaled time would show clearly: 2.4 s would take 12
    // real seconds and run past the 10 s limit.
    level.world.engine->GetTime().SetTimeScale(0.2f);
    if (c.victory) {
        level.Hub().EnableVictory(c.delay);
    } else {
        level.Hub().EnableDefeat(c.delay);
    }
    // The end of the delay is read from the trace, not from the button's state: the test never
    // starts the game, so the button has not been shown, yet its trigger leaves a record.
    const double blackoutAt = level.world.SecondsUntil(
        [&] { return level.Count(R"("param":"PauseButtonDisappear")") > 0; }, 10.0);
    EXPECT_NEAR(blackoutAt, c.delay, Tolerance) << "the pause button leaves after the delay";
    // No frame runs between the wait and this check, so the blackout has to start in the same
    // frame in which the pause button leaves.
    EXPECT_EQ(level.Shown("Canvas/Blackout"), c.withBlackout);
    EXPECT_EQ(level.Count(R"("object":"Canvas/Blackout","param":"ScreenBlackout")"), c.withBlackout ? 1u : 0u);
    // The second wait starts where the first ended, so the sum is the time since the raise, for
    // example 2.4 + 0.7 = 3.1. The emote is watched and not the menu, because the defeat menu is
    // active from the start and would end the wait at once.
    const double menuAt = blackoutAt + level.SecondsUntilShown(c.menu + "/Emote");
    EXPECT_NEAR(menuAt, c.menuAfter, Tolerance);
    EXPECT_TRUE(level.Shown(c.menu));
    EXPECT_TRUE(level.Shown(c.menu + "/" + (c.victory ? "Next" : "Retry")));
    EXPECT_EQ(level.Text("Canvas/State"), c.title);
    // The closing quote after the parameter is part of the text searched for, so a longer name
    // that merely begins with "Appear" is not counted.
    EXPECT_EQ(level.Count("\"object\":\"" + c.menu + "/Emote\",\"param\":\"Appear\""), 1u);
    EXPECT_EQ(level.Count(R"(,"param":"SlideUp")"), 1u);
    // The two sides differ because the defeat menu itself is active all along: after a victory
    // only its emote can tell that it was not brought up, while after a defeat the whole victory
    // menu must still be off.
    EXPECT_FALSE(level.Shown(c.victory ? "Canvas/Defeat/Emote" : "Canvas/Victory"));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, EndOfLevelSequence,
    ::testing::Values(OutcomeCase{"Victory", true, 2.4f, true, 3.1, "COMPLETED", "Canvas/Victory"},
                      OutcomeCase{"HeroKilled", false, 4.0f, true, 4.7, "FAILED", "Canvas/Defeat"},
                      OutcomeCase{"HostageKilled", false, 2.0f, true, 2.7, "FAILED", "Canvas/Defeat"},
                      OutcomeCase{"VictoryWithoutBlackout", true, 2.4f, false, 2.4, "COMPLETED", "Canvas/Victory"}),
    testing_support::CaseName{});

TEST(EndOfLevelRestart, ASecondEventStopsTheFirstRunWhichShowsNothing) {
    EndOfLevel level;
    level.Hub().EnableVictory(2.4f);
    // Sixty frames are one second, so the victory still has 1.4 s of its delay left when the
    // defeat is raised.
    level.world.Frames(60);
    level.Hub().EnableDefeat(2.0f);
    const double shownAfter = level.SecondsUntilShown("Canvas/Defeat/Emote");
    EXPECT_NEAR(shownAfter, 2.7, Tolerance) << "the defeat waits its own delay from its own raise";
    // Two seconds more. Had the victory run gone on, its menu would have come up 2.1 s after the
    // defeat was raised, so by now it would be visible.
    level.world.Frames(120);
    EXPECT_FALSE(level.Shown("Canvas/Victory"));
    // Both counts cover the two raises together: a single record means that the first run was
    // stopped before its blackout step.
    EXPECT_EQ(level.Count(R"("param":"ScreenBlackout")"), 1u);
    EXPECT_EQ(level.Count(R"("param":"PauseButtonDisappear")"), 1u);
    EXPECT_EQ(level.Text("Canvas/State"), "FAILED");
}

// The deaths are split by when they happen: before the victory is raised, or while its delay is
// running.
struct KillCase {
    std::string name;
    int beforeVictory;
    int duringDelay;
    std::string shown;
};

class VictoryKillCount : public ::testing::TestWithParam<KillCase> {};

TEST_P(VictoryKillCount, IsReadWhenTheMenuIsFilled) {
    const KillCase& c = GetParam();
    EndOfLevel level;
    for (int i = 0; i < c.beforeVictory; ++i) {
        level.Hub().EnemyDeathAction();
    }
    level.Hub().EnableVictory(2.4f);
    // One second into the delay of 2.4 s. With 3 deaths before and 2 now the label must read "x5";
    // a count taken at the raise would give "x3".
    level.world.Frames(60);
    for (int i = 0; i < c.duringDelay; ++i) {
        level.Hub().EnemyDeathAction();
    }
    // The victory menu starts inactive, so its own flag can end the wait. The time itself does not
    // matter here.
    level.SecondsUntilShown("Canvas/Victory");
    EXPECT_EQ(level.Text("Canvas/Victory/Kills"), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Counts, VictoryKillCount,
                         ::testing::Values(KillCase{"NoKills", 0, 0, "x0"}, KillCase{"SevenBefore", 7, 0, "x7"},
                                           KillCase{"DeathsDuringTheDelayCount", 3, 2, "x5"}),
                         testing_support::CaseName{});

TEST(DefeatMenuEmote, OneEnemyPictureIsAlwaysTheOneShown) {
    // Each seed gets a fresh level, as the picture is drawn while loading. With a single entry,
    // several seeds would expose an index that runs past the end of the list.
    for (std::int32_t seed = 1; seed <= 8; ++seed) {
        EndOfLevel level(true, R"(["pictures/FaceLight.png"])", seed);
        EXPECT_EQ(level.DefeatPicture(), "pictures/FaceLight.png") << "seed " << seed;
    }
}

TEST(DefeatMenuEmote, EveryEnemyPictureComesUpUnderSomeSeed) {
    std::set<std::string> shown;
    for (std::int32_t seed = 1; seed <= 24; ++seed) {
        // The temporary level lives until the end of this statement, and the name is returned by
        // value, so it outlasts the engine. If the draw is even, 24 seeds miss one of three
        // pictures with a chance of about 1 in 5,600; as the seeds are fixed, the result is
        // repeatable.
        shown.insert(EndOfLevel(true, R"(["pictures/FaceDark.png", "pictures/FaceTan.png", "pictures/FaceLight.png"])",
                                seed)
                         .DefeatPicture());
    }
    EXPECT_EQ(shown, (std::set<std::string>{"pictures/FaceDark.png", "pictures/FaceTan.png", "pictures/FaceLight.png"}));
}

TEST(DefeatMenuEmote, AHostagesDeathShowsTheHostagePictureOnTheDefeatMenu) {
    EndOfLevel level;
    // The test means something only if an enemy picture is set at first.
    ASSERT_NE(level.DefeatPicture(), HostagePicture);
    level.Hub().HostageDeathAction();
    level.Hub().EnableDefeat(2.0f);
    level.SecondsUntilShown("Canvas/Defeat/Emote");
    // Read after the menu has come up, so it also checks that showing the menu does not put an
    // enemy picture back over the hostage's.
    EXPECT_EQ(level.DefeatPicture(), HostagePicture);
}

TEST(DefeatMenuEmote, AnEmptyEnemyListIsRefusedWithItsField) {
    testing_support::GameTestEngine world;
    // Loaded from a written file and not through the fixture, because this load has to fail and
    // hand back its errors. The object list gets its enclosing array here.
    world.folder.Write("scene.json", "{\"objects\": [" + Objects(true, "[]") + "]}");
    platform::LoadErrors errors;
    EXPECT_FALSE(world.engine->Scenes().LoadFileNow(world.folder.Path() / "scene.json", errors));
    EXPECT_NE(errors.Format().find("_enemyEmotes"), std::string::npos) << errors.Format();
}

TEST(PauseButton, AppearsWhenTheGameStarts) {
    EndOfLevel level;
    ASSERT_FALSE(level.Shown("Canvas/Pause"));
    level.Hub().StartGame();
    // Checked without running a frame: the button must be switched on within the call itself.
    EXPECT_TRUE(level.Shown("Canvas/Pause"));
    EXPECT_EQ(level.Count(R"("object":"Canvas/Pause","param":"PauseButtonAppear")"), 1u);
}

}  // namespace
