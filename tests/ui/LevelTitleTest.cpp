/*
 * Tests a level title that shows the level number at the start and the outcome at the end. The
 * number comes from the level manager if there is one, otherwise from the active scene's build
 * index. Each test starts a ManagedBuild whose level scenes hold the title, then reads the labels,
 * the active flags and the animation records in the trace.
 */
#include <gtest/gtest.h>


#include "flow/LevelManager.h"
#include "platform/ui/TextLabel.h"
#include "support/GameTestEngine.h"
#include "support/ManagedBuild.h"
#include "ui/LevelTitle.h"

namespace {


// The items of a level scene's object list. Background and State start inactive, so the outcome
// test can show that the title turns them on; Number has no text of its own.
constexpr const char* TitleObjects = R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Title", "components": [{"type": "LevelTitle", "_levelNumber": "#number:TextLabel",
       "_stateName": "#state:TextLabel", "_backgroundAnimator": "#background:AnimationController",
       "_stateNameAnimator": "#state:AnimationController"}]},
    {"id": "number", "name": "Number", "components": [{"type": "LayoutTransform"}, {"type": "TextLabel"}]},
    {"id": "background", "name": "Background", "active": false,
     "components": [{"type": "LayoutTransform"}, {"type": "Image"}, {"type": "AnimationController"}]},
    {"id": "state", "name": "State", "active": false,
     "components": [{"type": "LayoutTransform"}, {"type": "TextLabel"}, {"type": "AnimationController"}]}]})";

// Each level scene holds the title; a run starts in the manager scene or in a level scene directly.
class LevelTitleTest : public ::testing::Test, protected testing_support::ManagedBuild {
protected:
    // Hides the base's Start, hence the qualified call. Keeps animation and text records in the
    // trace.
    void Start(int startScene, std::optional<int> saved) {
        ManagedBuild::Start(TitleObjects, {"anim", "text"}, startScene, saved);
    }

    std::string Label(const std::string& name) const {
        return engine->Scenes().ActiveScene()->Find("Canvas/" + name)->GetComponent<platform::TextLabel>()->Text();
    }
    game::LevelTitle& Title() const {
        return *engine->Scenes().ActiveScene()->Find("Canvas/Title")->GetComponent<game::LevelTitle>();
    }
    // Flushes first, so that the text includes the latest records.
    std::string Trace() {
        engine->GetTrace().Flush();
        return trace.str();
    }
};

// The build has level scenes at indices 1 and 2 only, so 14 can come from the saved level but not
// from a scene index.
TEST_F(LevelTitleTest, ShowsTheManagersLevelNumberEvenBeyondTheLastScene) {
    Start(0, 14);
    EXPECT_EQ(Label("Number"), "LEVEL 14");
}

// Starts in the second level scene. The saved 14 is there to show that it is ignored without a
// manager.
TEST_F(LevelTitleTest, WithoutAManagerShowsTheActiveScenesBuildIndex) {
    Start(2, 14);
    // Instance is shared by the whole process, so this also makes sure that no manager from an
    // earlier test is still set.
    ASSERT_EQ(game::LevelManager::Instance, nullptr);
    EXPECT_EQ(Label("Number"), "LEVEL 2");
}

// Runs both outcomes on one title, so the second must replace the first's text and trigger the
// slides again.
TEST_F(LevelTitleTest, TheOutcomeShowsItsStateAndSlidesTheBackgroundAndTheStateIn) {
    Start(1, std::nullopt);
    Title().EnableVictoryTitle();
    EXPECT_EQ(Label("State"), "COMPLETED");
    EXPECT_TRUE(engine->Scenes().ActiveScene()->Find("Canvas/Background")->ActiveSelf());
    EXPECT_TRUE(engine->Scenes().ActiveScene()->Find("Canvas/State")->ActiveSelf());
    Title().EnableDefeatTitle();
    EXPECT_EQ(Label("State"), "FAILED");
    const std::string text = Trace();
    std::size_t slides = 0;
    // Counts the matches by searching on from one character past the last one. Two outcomes should
    // leave two SlideLeft records.
    for (std::size_t at = text.find("\"param\":\"SlideLeft\""); at != std::string::npos;
         at = text.find("\"param\":\"SlideLeft\"", at + 1)) {
        ++slides;
    }
    EXPECT_EQ(slides, 2u);  // fired again by the second outcome
    EXPECT_NE(text.find(R"("object":"Canvas/State","param":"SlideRight")"), std::string::npos) << text;
}

}  // namespace
