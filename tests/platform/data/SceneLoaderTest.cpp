/*
 * Feeds scene documents to the loader and checks both the objects that come out and the errors
 * that are reported. The usual path is a JSON text passed to Build, whose result is then read
 * through Find and Get, or through errors and Lines when the document must be refused. A second
 * path goes through the engine's LoadFileNow with a file on disk, which shows what a refused load
 * does to the scene already running. Build has to succeed before objects are looked up, so the
 * accepting tests assert it first and print the collected errors if it fails.
 */
#include "platform/data/SceneLoader.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/data/DataTestTypes.h"

namespace datatest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SceneLoaderTest : public DataTest {};

TEST_F(SceneLoaderTest, HeaderKeysShapeTheObject) {
    ASSERT_TRUE(Build(R"({"name": "Level", "objects": [
        {"name": "Hero", "tag": "Player", "layer": 8, "active": false, "position": [1, 2, 3],
         "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "children": [{"name": "Rig", "children": [{"name": "Spine"}]}]},
        {}
    ]})"))
        << errors.Format();
    const platform::SceneObject& hero = Find("Hero");
    EXPECT_EQ(hero.Tag(), "Player");
    EXPECT_EQ(hero.Layer(), 8);
    EXPECT_FALSE(hero.ActiveSelf());
    EXPECT_EQ(hero.GetTransform().LocalPosition(), platform::Vec3(1, 2, 3));
    // Rotation is checked by its effect: 90 degrees about Y turns the forward vector (0, 0, 1)
    // into (1, 0, 0). Comparing the turned vector within 1e-5 tolerates rounding and does not
    // depend on the sign of the quaternion, since q and -q turn a vector alike.
    EXPECT_LT(
        glm::length(hero.GetTransform().LocalRotation() * platform::Vec3(0, 0, 1) - platform::Vec3(1, 0, 0)),
        1e-5f);
    EXPECT_EQ(hero.GetTransform().LocalScale(), platform::Vec3(2, 2, 2));
    EXPECT_EQ(Find("Hero/Rig/Spine").Path(), "Hero/Rig/Spine");
    // The second object is written as {} and has no name to search for, so it is taken as the last
    // root. It shows the value used for a header key that is left out.
    const platform::SceneObject& plain = *scene->Roots().back();
    EXPECT_EQ(plain.Tag(), "Untagged");
    EXPECT_EQ(plain.Layer(), 0);
    EXPECT_TRUE(plain.ActiveSelf());
    EXPECT_EQ(plain.GetTransform().LocalScale(), platform::Vec3(1, 1, 1));
}

// First refers to the id "later" before the object carrying that id appears in the list, so
// references can only be resolved once the later objects are known.
TEST_F(SceneLoaderTest, ReferencesMayPointForwardAndKeepComponentOrder) {
    ASSERT_TRUE(Build(R"({"objects": [
        {"name": "First", "components": [{"type": "Probe", "_target": "#later/Inner", "_marker": "#later"}]},
        {"id": "later", "name": "Later", "components": [{"type": "Other"}, {"type": "Marker", "_value": 3}],
         "children": [{"name": "Inner"}]}
    ]})"))
        << errors.Format();
    EXPECT_EQ(Get<Probe>("First")._target, &Find("Later/Inner"));
    // The text "#later" names just an object, yet the field holds a Marker. The field's type picks
    // the component, which is why the Marker is found although Other stands before it in the list.
    EXPECT_EQ(Get<Probe>("First")._marker, &Get<Marker>("Later"));
    // The size is asserted, not merely expected, because the next two lines index into the list.
    ASSERT_EQ(Find("Later").Components().size(), 2u);
    EXPECT_EQ(Find("Later").Components()[0]->TypeName(), "Other");
    EXPECT_EQ(Find("Later").Components()[1]->TypeName(), "Marker");
}

// Pairs a faulty scene document with one error line it must produce.
struct StructureErrorCase {
    std::string document;
    std::string line;  // after "scenes/Test.json: "
};

TEST_F(SceneLoaderTest, StructuralErrorsNameTheirPlace) {
    // The place in an expected line is a JSON pointer with indices counted from zero:
    // "/objects/1/children/0/id" is the id of the first child of the second object. For a
    // duplicate id the place is that of the second use.
    const std::vector<StructureErrorCase> cases = {
        {R"({"objects": [{"colour": 1}]})",
         "/objects/0/colour: unknown key 'colour'; expected one of id, name, tag, layer, active, position, "
         "rotation, scale, components, children"},
        {R"({"objects": [], "extra": 1})", "/extra: unknown key 'extra'; expected one of name, objects"},
        {R"({"name": 5, "objects": []})", "/name: expected a string"},
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type: unknown component type 'Nope'"},
        {R"({"objects": [{"components": [{"_value": 1}]}]})",
         "/objects/0/components/0: a component names its \"type\""},
        {R"({"objects": [{"components": [{"type": "Marker", "_nope": 1}]}]})",
         "/objects/0/components/0/_nope: 'Marker' has no authored field '_nope'"},
        {R"({"objects": [{"id": "a"}, {"children": [{"id": "a"}]}]})",
         "/objects/1/children/0/id: the id 'a' is used twice in this file"},
        {R"({"objects": [{"id": ""}]})",
         "/objects/0/id: an id is a non-empty string without '#', '/' or ':'"},
        {R"({"objects": [{"id": "a/b"}]})",
         "/objects/0/id: an id is a non-empty string without '#', '/' or ':'"},
        {R"({"objects": [{"id": 5}]})", "/objects/0/id: an id is a non-empty string without '#', '/' or ':'"},
        {R"({"objects": [{"layer": 32}]})", "/objects/0/layer: a layer is a number from 0 to 31"},
        {R"({"objects": [{"layer": 1.5}]})", "/objects/0/layer: expected a whole number, found a number"},
        {R"({"objects": [{"active": "yes"}]})", "/objects/0/active: expected true or false, found a string"},
        {R"({"objects": [{"position": [1, 2]}]})",
         "/objects/0/position: expected a vector as a list of 3 numbers, found an array"},
        {R"({"objects": [{"children": 5}]})",
         "/objects/0/children: expected a list of objects, found an integer"},
        {R"({"objects": [{"children": [5]}]})",
         "/objects/0/children/0: expected an object (a JSON object), found an integer"},
        {R"({"objects": [{"children": [{"components": [{"type": "Marker", "_value": "x"}]}]}]})",
         "/objects/0/children/0/components/0/_value: expected a whole number, found a string"},
        {R"({"objects": [{"components": [{"type": "Probe", "_target": "#ghost"}]}]})",
         "/objects/0/components/0/_target: reference '#ghost': no object with id 'ghost'"},
        {R"({"objects": [{"id": "x"}, {"components": [{"type": "Probe", "_target": "#x/Child"}]}]})",
         "/objects/1/components/0/_target: reference '#x/Child': 'x' has no descendant 'Child'"},
        {R"({"objects": [{"id": "x", "components": [{"type": "Other"}]},
                         {"components": [{"type": "Probe", "_marker": "#x:Other"}]}]})",
         "/objects/1/components/0/_marker: reference '#x:Other': the named component has the wrong type"},
    };
    for (const StructureErrorCase& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_FALSE(Build(c.document));
        // Contains lets a document yield further errors beside the expected one. The file name is
        // prepended here so that the table holds only the part that differs.
        EXPECT_THAT(Lines(), Contains(std::string(SceneFile) + ": " + c.line));
    }
}

// Nested `depth` deep: {"children": [{"children": [... {"name": "Leaf"} ...]}]}.
std::string NestedChildren(int depth) {
    // The text holds depth + 1 objects in one chain, because the leaf comes on top of the
    // wrappers. With depth 2 it is {"children": [{"children": [{"name": "Leaf"}]}]}.
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += R"({"children": [)";
    }
    text += R"({"name": "Leaf"})";
    // Every wrapper opened one brace and one bracket, so the same number of closing pairs is
    // needed for the text to remain valid JSON.
    for (int i = 0; i < depth; ++i) {
        text += "]}";
    }
    return R"({"objects": [)" + text + "]}";
}

// Puts a number inside depth nested arrays as a field value: depth 2 gives "_weights": [[1]]. This
// nests a value within a single component, whereas NestedChildren nests the objects themselves.
std::string NestedValue(int depth) {
    return R"({"objects": [{"components": [{"type": "Probe", "_weights": )" + std::string(depth, '[') + "1" +
           std::string(depth, ']') + "}]}]}";
}

// These documents have wrong types, nulls, empty names or extreme nesting in many places. No
// particular wording is required of them, only a refusal with at least one error and a reason in
// each error.
TEST_F(SceneLoaderTest, MalformedFilesGiveErrorsNotCrashes) {
    const std::vector<std::string> documents = {
        "[]",
        "5",
        R"("scene")",
        "null",
        "{}",
        R"({"objects": {}})",
        R"({"objects": 5})",
        R"({"objects": [5]})",
        R"({"objects": [null]})",
        R"({"objects": [[]]})",
        R"({"objects": [{"components": {}}]})",
        R"({"objects": [{"components": 5}]})",
        R"({"objects": [{"components": [null]}]})",
        R"({"objects": [{"components": [5]}]})",
        R"({"objects": [{"components": [[]]}]})",
        R"({"objects": [{"components": [{"type": 5}]}]})",
        R"({"objects": [{"components": [{"type": null}]}]})",
        R"({"objects": [{"components": [{"type": "Marker", "enabled": null}]}]})",
        R"({"objects": [{"name": 5, "tag": 6, "layer": "x", "active": 1, "position": "up", "rotation": {},
                         "scale": null}]})",
        R"({"objects": [{"id": 5}]})",
        R"({"objects": [{"id": null}]})",
        R"({"objects": [{"template": 5}]})",
        R"({"objects": [{"template": null}]})",
        R"({"objects": [{"template": ""}]})",
        R"({"objects": [{"template": "templates"}]})",
        R"({"objects": [{"template": "notes/hello.json"}]})",
        R"({"objects": [{"template": "templates/Turret.json", "overrides": 5}]})",
        R"({"objects": [{"template": "templates/Turret.json", "overrides": {"": 5}}]})",
        R"({"objects": [{"template": "templates/Turret.json", "overrides": {":": {}}}]})",
        R"({"objects": [{"template": "templates/Turret.json",
                         "overrides": {"Barrel:Marker": {"enabled": 3}}}]})",
        R"({"objects": [{"children": {}}]})",
        R"({"objects": [{"children": [null]}]})",
        R"({"objects": [{"components": [{"type": "Probe", "_label": 5, "_trajectory": 5, "_target": 5,
                                          "_marker": 5, "_note": 5, "_onClick": 5, "_tint": 5, "_mask": "all",
                                          "_turn": "up", "_targets": [5], "_notes": [null, 5],
                                          "_trajectories": [null]}]}]})",
        R"({"objects": [{"components": [{"type": "Probe",
                                          "_onClick": [null, 5, [], {"target": 5, "method": 5}]}]}]})",
        R"({"objects": [{"components": [{"type": "Probe", "_target": "#", "_marker": "#:",
                                          "_targets": ["#/", "#a/"]}]}]})",
        NestedValue(5000),
        NestedChildren(100000),
    };
    for (const std::string& document : documents) {
        // The trace is cut to 200 characters because the deepest document runs to about 1.6
        // million: 100000 levels at 14 opening and 2 closing characters each.
        SCOPED_TRACE(document.substr(0, 200));
        EXPECT_FALSE(Build(document));
        EXPECT_FALSE(errors.Empty());
        for (const platform::LoadError& error : errors.All()) {
            EXPECT_FALSE(error.reason.empty());
        }
    }
}

TEST_F(SceneLoaderTest, ObjectsNestingTooDeepAreRefused) {
    // The two calls sit on either side of the limit. MaxObjectDepth - 1 wrappers plus the leaf
    // make exactly MaxObjectDepth objects, which is accepted, and one wrapper more is refused.
    EXPECT_TRUE(Build(NestedChildren(platform::SceneLoader::MaxObjectDepth - 1))) << errors.Format();
    EXPECT_FALSE(Build(NestedChildren(platform::SceneLoader::MaxObjectDepth)));
    // A chain that is too deep gives one error, not one per level. Asserting the count also guards
    // the indexing below.
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.All()[0].file, SceneFile);
    // Only the beginning of the path is compared, since its full length depends on the value of
    // the limit.
    EXPECT_THAT(errors.All()[0].path, ::testing::StartsWith("/objects/0/children/0/children/0/"));
    EXPECT_THAT(errors.All()[0].reason, HasSubstr("nest more than"));
}

TEST_F(SceneLoaderTest, ARefusedFileLeavesTheLoadedSceneInPlace) {
    platform::Scene& before = engine.Scenes().LoadEmpty("Before");
    // The valid object comes before the faulty one, so a loader that brought objects to life while
    // still reading would leave a Marker behind for the search below to find.
    const auto file = folder.Write("Broken.json", R"({"objects": [
        {"name": "Fine", "components": [{"type": "Marker"}]},
        {"name": "Bad", "components": [{"type": "Probe", "_trajectory": "Jump"}]}
    ]})");
    platform::LoadErrors loadErrors;
    EXPECT_FALSE(engine.Scenes().LoadFileNow(file, loadErrors));
    // Addresses are compared, so a fresh scene that also happened to be called "Before" would not
    // pass.
    EXPECT_EQ(engine.Scenes().ActiveScene(), &before);
    EXPECT_EQ(engine.FindComponent<Marker>(), nullptr) << "nothing of the refused file came to life";
    ASSERT_EQ(loadErrors.Count(), 1u);
    EXPECT_EQ(loadErrors.All()[0].Format(),
              file.string() +
                  ": /objects/1/components/0/_trajectory: unknown value 'Jump'; "
                  "expected Direct, BezierCurve, JumpCurve");

    // A valid file is then loaded with the same error list, which has already collected one entry.
    // The earlier refusal must not keep this load from replacing the scene and making its Marker
    // live.
    const auto sound = folder.Write("Sound.json", R"({"name": "Sound", "objects": [{"name": "Fine",
        "components": [{"type": "Marker", "_value": 4}]}]})");
    ASSERT_TRUE(engine.Scenes().LoadFileNow(sound, loadErrors));
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Sound");
    ASSERT_NE(engine.FindComponent<Marker>(), nullptr);
    EXPECT_TRUE(engine.FindComponent<Marker>()->IsLive());
}

// The file is valid JSON but no scene: it has a key that scenes do not know and lacks the
// "objects" list. Both faults are reported in one pass, and each names the file by its path below
// the assets folder, with forward slashes.
TEST_F(SceneLoaderTest, ErrorsOfAFileBelowTheAssetsFolderNameItRelativeToIt) {
    engine.Scenes().LoadEmpty();
    platform::LoadErrors loadErrors;
    const auto file = FixtureAssets() / "notes" / "hello.json";
    EXPECT_FALSE(engine.Scenes().LoadFileNow(file, loadErrors));
    EXPECT_THAT(loadErrors.Format(), HasSubstr("notes/hello.json: /text: unknown key 'text'"));
    EXPECT_THAT(loadErrors.Format(), HasSubstr("notes/hello.json: a scene has an \"objects\" list"));
}

}  // namespace
}  // namespace datatest
