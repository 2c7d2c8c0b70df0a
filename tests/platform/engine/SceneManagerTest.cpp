/*
 * Writes a build list and three scene files to a temporary folder, starts an engine on them and
 * checks how it changes scenes. Setup loads scene 0, so each test begins with A active. Most tests
 * then call RequestLoad, which leaves the active scene alone, and run one Tick, by whose end the
 * change has happened or been refused. LoadNow answers at once instead, through the LoadErrors it
 * is given. Outcomes are read from the active scene, the kept scene, the log and the trace.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/core/Behaviour.h"
#include "support/TestEngine.h"

namespace {

using testing_support::QuietSettings;
using testing_support::TemporaryFolder;

// A content folder with a build list of three small scenes; scene 2 refers to a missing object.
class SceneManagerTest : public ::testing::Test {
protected:
    TemporaryFolder content;
    TemporaryFolder home;
    std::ostringstream trace;
    // Declared last, so it is destroyed first: the engine holds a pointer to the trace stream and
    // works on both folders.
    std::unique_ptr<platform::Engine> engine;

    void SetUp() override {
        content.Write("build.json", R"({"scenes": ["scenes/A.json", "scenes/B.json", "scenes/Broken.json"]})");
        content.Write("scenes/A.json", R"({"name": "A", "objects": [{"name": "InA"}]})");
        content.Write("scenes/B.json", R"({"name": "B", "objects": [{"name": "InB"}]})");
        content.Write("scenes/Broken.json",
                      R"({"objects": [{"components": [{"type": "TextLabel", "_text": 3}]}]})");
        platform::EngineSettings settings = QuietSettings(home, content.Path());
        settings.traceStream = &trace;
        settings.traceKinds = {"scene"};
        engine = testing_support::MakePlatformEngine(std::move(settings));
        platform::LoadErrors errors;
        // Loads by index count positions in the build list, so the list has to be read before
        // scene 0 can be loaded.
        ASSERT_TRUE(engine->Scenes().LoadBuildList(errors)) << errors.Format();
        ASSERT_TRUE(engine->Scenes().LoadNow(0, errors)) << errors.Format();
    }

    std::string ActiveName() const { return engine->Scenes().ActiveScene()->Name(); }
};

TEST_F(SceneManagerTest, ARequestedLoadTakesEffectAtTheEndOfTheFrame) {
    // The requester goes with its scene, so what it saw is kept outside it.
    struct Requester : platform::Behaviour {
        explicit Requester(std::string& seen) : seenAfterRequest(seen) {}
        std::string& seenAfterRequest;
        void OnFrame() override {
            GetEngine().Scenes().RequestLoad(1);
            seenAfterRequest = GetEngine().Scenes().ActiveScene()->Name();
        }
    };
    std::string seen;
    engine->Scenes().ActiveScene()->CreateObject("R").AddComponent<Requester>(seen);
    engine->Tick(1.0 / 60.0);
    EXPECT_EQ(seen, "A");
    EXPECT_EQ(ActiveName(), "B");
    EXPECT_EQ(engine->Scenes().ActiveSceneIndex(), 1);
    // The string stream is read after a flush, so that an entry the trace still holds back is not
    // missed.
    engine->GetTrace().Flush();
    EXPECT_NE(trace.str().find(R"("kind":"scene","index":1,"name":"B")"), std::string::npos);
}

TEST_F(SceneManagerTest, ObjectsKeptAcrossLoadsSurviveAndStayFindable) {
    platform::SceneObject& root = engine->Scenes().ActiveScene()->CreateObject("Keeper");
    platform::SceneObject& child = engine->Scenes().ActiveScene()->CreateObject("Child", &root.GetTransform());
    // Only the child is named, yet it is later found under its parent: keeping an object keeps the
    // tree it hangs in, and the address stays the same.
    engine->Scenes().KeepAcrossLoads(child);
    engine->Scenes().RequestLoad(1);
    engine->Tick(1.0 / 60.0);
    EXPECT_EQ(ActiveName(), "B");
    EXPECT_EQ(engine->Scenes().KeptScene().Find("Keeper/Child"), &child);
    EXPECT_EQ(engine->Scenes().ActiveScene()->Find("InA"), nullptr);
}

TEST_F(SceneManagerTest, ABrokenSceneIsRefusedAndTheCurrentSceneStays) {
    engine->Scenes().RequestLoad(2);
    engine->Tick(1.0 / 60.0);
    EXPECT_EQ(ActiveName(), "A");
    // Stops the test here on an empty log, since back() on an empty container is undefined.
    ASSERT_FALSE(engine->GetLog().Recent().empty());
    EXPECT_EQ(engine->GetLog().Recent().back().text,
              "scenes/Broken.json: /objects/0/components/0/_text: expected a string, found an integer");
}

TEST_F(SceneManagerTest, AnIndexOutsideTheBuildListIsLoggedAndIgnored) {
    // One past the last index and one below the first. Each request is judged by itself and logs
    // its own error, which gives the count of 2.
    engine->Scenes().RequestLoad(3);
    engine->Scenes().RequestLoad(-1);
    engine->Tick(1.0 / 60.0);
    EXPECT_EQ(ActiveName(), "A");
    EXPECT_EQ(engine->GetLog().ErrorCount(), 2u);
    platform::LoadErrors errors;
    EXPECT_FALSE(engine->Scenes().LoadNow(7, errors));
    EXPECT_EQ(errors.All().at(0).reason, "no scene with build index 7 (the build has 3)");
}

}  // namespace
