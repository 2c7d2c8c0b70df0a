/*
 * Exercises a target's start-up, group, death and aim marks on objects built inside a test engine.
 * Objects come either from code, by creating one and adding a component, or from JSON text passed
 * to Load and then looked up by name. Frames advance only when a test asks for them, which lets it
 * act several times within one frame or across several. The dying tests run once for each factory
 * in a table, so a plain target and a character go through the same steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <fstream>
#include <iterator>
#include <string>

#include "characters/Character.h"
#include "characters/Target.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

// A kind of target that counts how often its start-up ran.
class CountingTarget : public game::Target {
public:
    int inits = 0;

protected:
    void Init() override { ++inits; }
};

// The smallest character: a body whose ragdoll is not authored.
class BareCharacter : public game::Character {};

class TargetTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;

    // Takes the scene's objects as comma-separated JSON without surrounding brackets, so one
    // object or several can be passed alike.
    platform::Scene& Load(const std::string& objects) { return world.LoadObjects(objects); }
};

TEST_F(TargetTest, StartRunsTheKindsOwnInitOnce) {
    CountingTarget& target = world.Create("Crate").AddComponent<CountingTarget>();
    // Several frames rather than one: an Init repeated every frame would count 5 here, and one
    // that never ran would leave 0.
    world.Frames(5);
    EXPECT_EQ(target.inits, 1);
}

TEST_F(TargetTest, ATargetNoWaypointListsKeepsAnEmptyGroupOfItsOwn) {
    platform::Scene& scene = Load(R"({"name": "A", "components": [{"type": "Target"}]},
                                     {"name": "B", "components": [{"type": "Target"}]})");
    auto& a = *scene.Find("A")->GetComponent<game::Target>();
    auto& b = *scene.Find("B")->GetComponent<game::Target>();
    EXPECT_TRUE(a.TargetsGroup().empty());
    // The push goes through the returned reference into a's own list. If both targets handed out
    // one shared empty list, b would now show one entry.
    a.TargetsGroup().push_back(&a);
    EXPECT_TRUE(b.TargetsGroup().empty()) << "two ungrouped targets share nothing";
}

// Every kind of target dies once and stays dead; a character without a ragdoll dies all the same.
struct DyingCase {
    const char* name;
    // Adds the kind to the given object and returns it as a Target, so one test body serves types
    // that differ at compile time.
    std::function<game::Target&(platform::SceneObject&)> make;
};

// WithParamInterface supplies only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one inherited through TargetTest.
class TargetDyingTest : public TargetTest, public ::testing::WithParamInterface<DyingCase> {};

TEST_P(TargetDyingTest, DieMakesTheTargetDeadForGood) {
    game::Target& target = GetParam().make(world.Create("Body"));
    world.Frames(1);
    EXPECT_FALSE(target.IsDead());
    target.Die();
    EXPECT_TRUE(target.IsDead());
    // Frames pass between the two deaths, so the dead state has to survive updates as well as a
    // repeated Die.
    world.Frames(3);
    target.Die();
    EXPECT_TRUE(target.IsDead());
}

// Whatever kind dies, the trace gets one `death` record naming the object by its path, however
// often Die is called.
TEST_P(TargetDyingTest, TheDeathIsTracedOnceWithTheObjectsPath) {
    // A file in the engine's own folder: the trace writes to it until the engine ends.
    const auto file = world.folder.Path() / "trace.jsonl";
    std::string error;
    ASSERT_TRUE(world.engine->GetTrace().OpenFile(file, error)) << error;
    // Chosen before the target exists, so other kinds of record cannot add to the line count
    // below.
    world.engine->GetTrace().SetKinds({"death"});
    // The parent makes the path differ from the name: "Squad/Body" against plain "Body".
    game::Target& target = GetParam().make(world.Create("Body", &world.Create("Squad")));
    world.Frames(1);
    target.Die();
    // Repeated in the same frame, then again two frames later, so neither kind of repeat may add a
    // record.
    target.Die();
    world.Frames(2);
    target.Die();
    // The trace still has the file open, so its buffered text must be written out before the file
    // is read.
    world.engine->GetTrace().Flush();
    std::ifstream in(file);
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One newline means one record. This is fatal on failure because the parse below takes the
    // whole text as a single JSON document.
    ASSERT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    const platform::Json record = platform::Json::parse(lines);
    EXPECT_EQ(record["kind"], "death");
    EXPECT_EQ(record["object"], "Squad/Body");
}

INSTANTIATE_TEST_SUITE_P(Kinds, TargetDyingTest,
                         ::testing::Values(DyingCase{"Target",
                                                     [](platform::SceneObject& o) -> game::Target& {
                                                         return o.AddComponent<game::Target>();
                                                     }},
                                           DyingCase{"CharacterWithoutRagdoll",
                                                     [](platform::SceneObject& o) -> game::Target& {
                                                         return o.AddComponent<BareCharacter>();
                                                     }}),
                         testing_support::CaseName());

TEST_F(TargetTest, RandomMarkWithOneMarkAlwaysReturnsIt) {
    platform::Scene& scene = Load(R"({"name": "Head", "id": "head"},
        {"name": "Enemy", "components": [{"type": "Target", "_aimMarks": ["#head"]}]})");
    const auto& target = *scene.Find("Enemy")->GetComponent<game::Target>();
    for (int draw = 0; draw < 20; ++draw) {
        EXPECT_EQ(target.RandomMark(), scene.Find("Head"));
    }
}

TEST_F(TargetTest, RandomMarkWithoutMarksIsNone) {
    platform::Scene& scene = Load(R"({"name": "Barrel", "components": [{"type": "Target"}]})");
    EXPECT_EQ(scene.Find("Barrel")->GetComponent<game::Target>()->RandomMark(), nullptr);
}

TEST_F(TargetTest, RandomMarkDrawsEveryMarkAndNothingElse) {
    platform::Scene& scene = Load(R"({"name": "Head", "id": "head"}, {"name": "Chest", "id": "chest"},
        {"name": "Legs", "id": "legs"},
        {"name": "Enemy", "components": [{"type": "Target", "_aimMarks": ["#head", "#chest", "#legs"]}]})");
    const auto& target = *scene.Find("Enemy")->GetComponent<game::Target>();
    std::map<const platform::SceneObject*, int> drawn;
    for (int draw = 0; draw < 300; ++draw) {
        // A mark seen for the first time starts at zero. A null result would get a key of its own
        // and so show up in the size check.
        ++drawn[target.RandomMark()];
    }
    ASSERT_EQ(drawn.size(), 3u);
    for (const char* mark : {"Head", "Chest", "Legs"}) {
        // 300 draws over three marks give about 100 each, with a standard deviation near 8, so an
        // even draw practically never falls to 50.
        EXPECT_GT(drawn[scene.Find(mark)], 50) << mark << " is drawn about a third of the time";
    }
}

}  // namespace
