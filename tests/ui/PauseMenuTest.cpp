/*
 * Loads a level from a temporary folder, clicks its pause, resume and restart buttons at fixed
 * screen points, and checks whether the world's frames go on, where the panel stands and what was
 * traced. Setup writes the content, opens the trace and registers the counting behaviour before it
 * loads the scene that names it. Every click runs one frame, so its effect can be checked directly
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/core/Behaviour.h"
#include "support/GameTestEngine.h"
#include "ui/PauseMenu.h"

// The pause on a small level: a canvas with the pause button and the pause panel (Resume, Restart),
// and a behaviour of the world that counts its frames. Presses go through the engine's pointer queue.
namespace {

using testing_support::QuietSettings;
using testing_support::TemporaryFolder;

// Measures whether the world runs: equal readings 30 frames apart mean that it stands still, a
// difference of 30 that no frame was missed.
struct FrameCounter : platform::Behaviour {
    int frames = 0;
    void OnFrame() override { ++frames; }
};

// The button positions are tied to the click points in the fixture, so change both together. The
// panel's animator runs in "RealTime" mode, which lets it slide while the world is paused.
constexpr const char* Level = R"({"objects": [
  {"name": "Counter", "components": [{"type": "FrameCounter"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "_referenceResolution": [1080, 1920]},
     {"type": "PauseMenu", "_panel": "#panel:AnimationController"}, {"type": "ButtonsActions"}],
   "children": [
    {"name": "Pause Button", "position": [0, 700, 0], "components": [
      {"type": "LayoutTransform", "_sizeDelta": [150, 150]}, {"type": "Image"},
      {"type": "CustomButton", "_actions": [{"target": "#canvas:PauseMenu", "method": "Pause"}]}]},
    {"id": "panel", "name": "Panel", "active": false, "components": [
      {"type": "LayoutTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]},
      {"type": "Image", "_color": [0, 0, 0, 0.7]},
      {"type": "AnimationController", "_animationSet": "animations/PausePanel.json", "_updateMode": "RealTime"}],
     "children": [{"name": "Card", "components": [{"type": "LayoutTransform"}], "children": [
       {"name": "Resume", "position": [0, 40, 0], "components": [
         {"type": "LayoutTransform", "_sizeDelta": [600, 180]}, {"type": "Image"},
         {"type": "CustomButton", "_actions": [{"target": "#canvas:PauseMenu", "method": "Resume"}]}]},
       {"name": "Restart", "position": [0, -220, 0], "components": [
         {"type": "LayoutTransform", "_sizeDelta": [600, 180]}, {"type": "Image"},
         {"type": "CustomButton", "_actions": [{"target": "#canvas:ButtonsActions", "method": "RestartLevel"}]}]}]}]}]}]})";

class PauseMenuTest : public ::testing::Test {
protected:
    TemporaryFolder content;
    TemporaryFolder home;
    std::ostringstream trace;
    // Declared last and so destroyed first, while the stream it traces into and its content folder
    // still exist.
    std::unique_ptr<platform::Engine> engine;

    void SetUp() override {
        // The same scene is listed twice so that index 1 exists; setup loads that index, and the
        // restart test looks for it in the trace.
        content.Write("build.json", R"({"scenes": ["scenes/Level.json", "scenes/Level.json"]})");
        content.Write("scenes/Level.json", Level);
        // The engine reads its content from the temporary folder, so the panel's animation set has
        // to be copied there.
        std::filesystem::copy(std::string(STILLSHOT_SOURCE_ASSETS) + "/animations", content.Path() / "animations");
        platform::EngineSettings settings = QuietSettings(home, content.Path());
        settings.traceStream = &trace;
        settings.traceKinds = {"anim", "pause", "scene"};
        engine = app::MakeGameEngine(std::move(settings));
        // Must precede the load, because the scene text names this type.
        engine->Types().Register<FrameCounter>("FrameCounter");
        platform::LoadErrors errors;
        ASSERT_TRUE(engine->Scenes().LoadBuildList(errors) && engine->Scenes().LoadNow(1, errors)) << errors.Format();
        Frames(2);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine->Tick(1.0 / 60.0);
        }
    }
    platform::SceneObject& Find(const std::string& path) const {
        return *engine->Scenes().ActiveScene()->Find(path);
    }
    // Presses and releases at the screen centre of a 150 × 150 or larger element, in one frame.
    void Click(platform::Vec2 screenPoint) {
        // Both events are queued before the single tick, so the press and the release are handled
        // in one frame.
        engine->Pointer().Push({platform::PointerAction::Down, screenPoint, 0});
        engine->Pointer().Push({platform::PointerAction::Up, screenPoint, 0});
        Frames(1);
    }
    // Half of the 1080 × 1920 reference resolution plus the button's position in the scene: Pause
    // lies at (540, 1660), Resume at (540, 1000) and Restart at (540, 740).
    void ClickPause() { Click({540.0f, 960.0f + 700.0f}); }
    void ClickResume() { Click({540.0f, 960.0f + 40.0f}); }
    void ClickRestart() { Click({540.0f, 960.0f - 220.0f}); }
    int CounterFrames() const { return Find("Counter").GetComponent<FrameCounter>()->frames; }
    std::size_t Count(const std::string& needle) {
        engine->GetTrace().Flush();
        const std::string text = trace.str();
        std::size_t count = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
            ++count;
        }
        return count;
    }
};

TEST_F(PauseMenuTest, ThePauseButtonStopsTheWorldAndSlidesThePanelIn) {
    ClickPause();
    EXPECT_TRUE(engine->Paused());
    EXPECT_TRUE(Find("Canvas/Panel").ActiveSelf());
    EXPECT_EQ(Count(R"("object":"Canvas/Panel","param":"Appear")"), 1u);
    const int frames = CounterFrames();
    const float cardBefore = Find("Canvas/Panel/Card").GetTransform().LocalPosition().y;
    // Half a second, enough for the card to come to rest at exactly zero while the counter must
    // not move.
    Frames(30);
    EXPECT_EQ(CounterFrames(), frames);
    EXPECT_EQ(Find("Canvas/Panel/Card").GetTransform().LocalPosition().y, 0.0f) << "slid in from " << cardBefore;
}

TEST_F(PauseMenuTest, ResumeLetsTheWorldGoOnAndSendsThePanelOut) {
    ClickPause();
    // Lets the card finish its slide first; only then is the Resume button at the point being
    // clicked.
    Frames(30);
    ClickResume();
    EXPECT_FALSE(engine->Paused());
    const int frames = CounterFrames();
    Frames(30);
    // The first reading was taken after the click's own frame, so exactly the 30 frames that
    // follow are counted.
    EXPECT_EQ(CounterFrames(), frames + 30);
    EXPECT_FALSE(Find("Canvas/Panel").ActiveSelf()) << "the panel switches itself off once out";
    EXPECT_EQ(Count(R"("param":"Disappear")"), 1u);
    EXPECT_EQ(Count(R"("kind":"pause","value":true)"), 1u);
    EXPECT_EQ(Count(R"("kind":"pause","value":false)"), 1u);
}

TEST_F(PauseMenuTest, RestartReloadsTheLevelUnpaused) {
    ClickPause();
    Frames(30);
    ClickRestart();
    EXPECT_FALSE(engine->Paused());
    // One load comes from the setup, the other from the restart, and both name index 1.
    EXPECT_EQ(Count(R"("kind":"scene","index":1)"), 2u);
    EXPECT_FALSE(Find("Canvas/Panel").ActiveSelf());
    Frames(2);
    // The lookup finds the counter of the reloaded scene, which began at zero, so any count shows
    // that the new world is running.
    EXPECT_GT(CounterFrames(), 0);
}

TEST_F(PauseMenuTest, ASecondPauseWhilePausedChangesNothing) {
    ClickPause();
    Frames(30);
    // Called directly, without the button or the pointer queue. If it restarted the slide, there
    // would be a second "Appear" record and the card would probably be away from zero a frame
    // later.
    Find("Canvas").GetComponent<game::PauseMenu>()->Pause();
    Frames(1);
    EXPECT_TRUE(engine->Paused());
    EXPECT_EQ(Count(R"("param":"Appear")"), 1u) << "the panel's slide is not restarted";
    EXPECT_EQ(Find("Canvas/Panel/Card").GetTransform().LocalPosition().y, 0.0f);
}

}  // namespace
