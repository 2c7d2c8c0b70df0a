/*
 * Places template files into scenes and checks that each copy is wired to itself, takes its own
 * overrides and reports faults at the right file and place. Copies are made in two ways: by a
 * scene document passed to Build, and at run time by Instantiate on a template fetched through
 * Load. The run-time tests watch the order of lifecycle calls through Life components, which write
 * to a log owned by the fixture. That log is shared by all Life components of a test, so a test
 * clears it before the phase it wants to observe.
 */
#include "platform/data/Template.h"

#include <chrono>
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
using ::testing::IsEmpty;

// Writes each lifecycle moment it sees to the log of the running test.
class Life : public platform::Behaviour {
public:
    // The pointer is static because the components are created from template files, where a test
    // has no chance to hand each one its log. It is set for the duration of one test and is null
    // otherwise.
    static inline std::vector<std::string>* log = nullptr;
    // Registers _label as a field, so a template can set it and the log can tell root from child.
    static void Reflect(platform::TypeBuilder<Life>& type) { type.Field("_label", &Life::_label); }

    void OnCreate() override { Write("create"); }
    void OnEnabled() override { Write("enable"); }
    void OnStart() override { Write("start"); }
    void OnFrame() override { Write("frame"); }
    void OnLateFrame() override { Write("late"); }

    std::string _label;

private:
    void Write(const std::string& moment) {
        // A component may outlive the log it wrote to, so a null pointer means the moment is
        // dropped.
        if (log != nullptr) {
            log->push_back(moment + " " + _label);
        }
    }
};

// Makes one copy of its template in its first every-frame call.
class Spawner : public platform::Behaviour {
public:
    void OnFrame() override {
        // copy doubles as the mark that the work is done. As Instantiate returns null on failure,
        // a failed copy would be tried again in the next frame.
        if (_template != nullptr && copy == nullptr) {
            copy = GetEngine().Scenes().Instantiate(*_template);
        }
    }
    // Shared ownership keeps the template alive for as long as the spawner may still copy it.
    std::shared_ptr<const platform::Template> _template;
    // Not owned; the copy belongs to the scene. The test reads it to learn whether the copy was
    // made.
    platform::SceneObject* copy = nullptr;
};

// Adds the Life type and its log to the common fixture. The type is registered in the constructor,
// before a test can load a template that uses it.
class TemplateTest : public DataTest {
protected:
    TemplateTest() {
        engine.Types().Register<Life>("Life");
        Life::log = &log;
    }
    // The members of this class are destroyed before its DataTest base. Clearing the pointer first
    // keeps a Life component from writing into a vector that is already gone.
    ~TemplateTest() override { Life::log = nullptr; }

    // Fetches a template and shows the load errors if that fails. It uses EXPECT because the fatal
    // ASSERT macros need a function returning void, so callers must check the result for null
    // before using it.
    std::shared_ptr<const platform::Template> Load(const std::string& name) {
        platform::LoadErrors loadErrors;
        auto source = engine.Assets().Load<platform::Template>(name, loadErrors);
        EXPECT_NE(source, nullptr) << loadErrors.Format();
        return source;
    }

    // Entries have the form "moment label", for example "create root", in the order in which the
    // calls happened.
    std::vector<std::string> log;
};

TEST_F(TemplateTest, PlacementsAreOwnCopiesWithOverridesAndLocalReferences) {
    // Left carries overrides and Right has none, so Right shows the template's own values and
    // would reveal an override leaking between copies. In the override keys, "Barrel" addresses an
    // object, "Barrel:Marker" a component on it, and ":Probe", with nothing before the colon, a
    // component on the copy's root.
    ASSERT_TRUE(Build(R"({"objects": [
        {"id": "root", "name": "Goal", "components": [{"type": "Marker", "_value": 99}]},
        {"id": "left", "template": "templates/Turret.json", "name": "Left", "position": [-2, 0, 0],
         "overrides": {
             "Barrel": {"tag": "Overridden", "position": [0, 1, 0]},
             "Barrel:Marker": {"_value": 5},
             "Barrel/Tip:Marker": {"_value": 50},
             ":Probe": {"_target": "#root", "_label": "left"}
         },
         "children": [{"name": "Extra", "components": [{"type": "Probe", "_target": "#left/Barrel"}]}]},
        {"id": "right", "template": "templates/Turret.json", "name": "Right", "position": [2, 0, 0]},
        {"name": "Watcher", "components": [{"type": "Probe", "_marker": "#right/Barrel", "_target": "#left"}]}
    ]})"))
        << errors.Format();

    const Probe& left = Get<Probe>("Left");
    const Probe& right = Get<Probe>("Right");
    EXPECT_EQ(Find("Left").GetTransform().LocalPosition(), platform::Vec3(-2, 0, 0));
    EXPECT_EQ(Find("Right").GetTransform().LocalPosition(), platform::Vec3(2, 0, 0));

    // Inside the template, ids are the copy's own.
    EXPECT_EQ(left._marker, &Get<Marker>("Left/Barrel"));
    // Both copies come from the same file with the same ids, yet each reference has to end in its
    // own copy, not in the first or last one made.
    EXPECT_EQ(right._marker, &Get<Marker>("Right/Barrel"));
    EXPECT_EQ(right._target, &Find("Right/Barrel"));
    // The whole list is compared, so the order of the references counts as well as their targets.
    EXPECT_EQ(left._markers,
              (std::vector<Marker*>{&Get<Marker>("Left/Barrel"), &Get<Marker>("Left/Barrel/Tip")}));
    EXPECT_EQ(right._markers,
              (std::vector<Marker*>{&Get<Marker>("Right/Barrel"), &Get<Marker>("Right/Barrel/Tip")}));
    // Invoking one copy's event must reach only that copy's Barrel. The other Barrel's empty call
    // list shows that the listener was bound per copy.
    left._onClick.Invoke();
    EXPECT_THAT(Get<Marker>("Left/Barrel").calls, ElementsAre("Ping"));
    EXPECT_THAT(Get<Marker>("Right/Barrel").calls, IsEmpty());

    // Overrides: their references resolve among the scene's ids ("#root" is the scene's Goal).
    EXPECT_EQ(left._target, &Find("Goal"));
    EXPECT_EQ(left._label, "left");
    EXPECT_EQ(right._label, "template");
    // The values 5 and 50 come from Left's overrides, while Right keeps the template's 1 and 10. A
    // write into shared template data would change both sides.
    EXPECT_EQ(Get<Marker>("Left/Barrel")._value, 5);
    EXPECT_EQ(Get<Marker>("Left/Barrel/Tip")._value, 50);
    EXPECT_EQ(Get<Marker>("Right/Barrel")._value, 1);
    EXPECT_EQ(Get<Marker>("Right/Barrel/Tip")._value, 10);
    EXPECT_EQ(Find("Left/Barrel").Tag(), "Overridden");
    EXPECT_EQ(Find("Left/Barrel").GetTransform().LocalPosition(), platform::Vec3(0, 1, 0));
    EXPECT_EQ(Find("Right/Barrel").Tag(), "Gun");

    // The placement's ids reach into the copy from the scene.
    EXPECT_EQ(Get<Probe>("Left/Extra")._target, &Find("Left/Barrel"));
    // "#right/Barrel" starts at the placement's id and walks down into the copy. Because the field
    // holds a Marker, the result is that object's Marker component, not the object.
    EXPECT_EQ(Get<Probe>("Watcher")._marker, &Get<Marker>("Right/Barrel"));
    EXPECT_EQ(Get<Probe>("Watcher")._target, &Find("Left"));
}

TEST_F(TemplateTest, AttachedObjectsHangBelowTheNamedObjectOfTheCopyAndSeeThePlacementsIds) {
    // The keys of "attach" are paths within the copy, and the empty key means the copy's root.
    // Sight is attached two levels down but refers to the placement's id "left", and Extra, listed
    // under "children", refers to Sight by its id, so the ids are seen in both directions.
    ASSERT_TRUE(Build(R"({"objects": [
        {"id": "left", "template": "templates/Turret.json", "name": "Left",
         "attach": {"Barrel/Tip": [{"id": "sight", "name": "Sight", "position": [0, 0.5, 0],
                                    "components": [{"type": "Probe", "_target": "#left/Barrel"}]}],
                    "": [{"name": "Base"}]},
         "children": [{"name": "Extra", "components": [{"type": "Probe", "_target": "#sight"}]}]},
        {"template": "templates/Turret.json", "name": "Right"}
    ]})"))
        << errors.Format();

    const platform::SceneObject& sight = Find("Left/Barrel/Tip/Sight");
    EXPECT_EQ(sight.GetTransform().Parent(), &Find("Left/Barrel/Tip").GetTransform());
    EXPECT_EQ(sight.GetTransform().LocalPosition(), platform::Vec3(0, 0.5, 0));
    EXPECT_EQ(Get<Probe>("Left/Barrel/Tip/Sight")._target, &Find("Left/Barrel"));
    EXPECT_EQ(Get<Probe>("Left/Extra")._target, &sight);
    EXPECT_EQ(Find("Left/Base").GetTransform().Parent(), &Find("Left").GetTransform());
    // Comparing the two counts leaves open how many children the template itself gives Tip. Left
    // must have exactly one more, which is Sight.
    EXPECT_EQ(Find("Right/Barrel/Tip").GetTransform().Children().size(),
              Find("Left/Barrel/Tip").GetTransform().Children().size() - 1)
        << "only the placement that attaches gets the object";
}

TEST_F(TemplateTest, OverridesReplaceWhatTheTemplateReferenced) {
    // The override names the ids m1 and m2 before the objects that carry them appear, and mixes
    // them with a path into its own copy.
    ASSERT_TRUE(Build(R"({"objects": [
        {"id": "third", "template": "templates/Turret.json", "name": "Third",
         "overrides": {":Probe": {"_marker": null, "_target": null,
                                   "_markers": ["#third/Barrel", "#m1", "#m2", "#m1"],
                                   "_onClick": [{"target": "#m1", "method": "SetValue", "argument": 3},
                                                {"target": "#m2", "method": "Ping"}]}}},
        {"id": "m1", "name": "M1", "components": [{"type": "Marker"}]},
        {"id": "m2", "name": "M2", "components": [{"type": "Marker"}]}
    ]})"))
        << errors.Format();
    const Probe& probe = Get<Probe>("Third");
    EXPECT_EQ(probe._marker, nullptr) << "an override to null is not undone by the template's reference";
    EXPECT_EQ(probe._target, nullptr);
    // A list override replaces the template's list as a whole. Order and repetition are kept:
    // "#m1" is written twice, so M1 appears twice.
    EXPECT_EQ(probe._markers, (std::vector<Marker*>{&Get<Marker>("Third/Barrel"), &Get<Marker>("M1"),
                                                    &Get<Marker>("M2"), &Get<Marker>("M1")}));
    // The event's listeners are replaced too, not extended. M1 receives the argument 3, M2 is
    // pinged, and the copy's own Barrel, which an unchanged Turret would ping, hears nothing.
    probe._onClick.Invoke();
    EXPECT_EQ(Get<Marker>("M1")._value, 3);
    EXPECT_THAT(Get<Marker>("M2").calls, ElementsAre("Ping"));
    EXPECT_THAT(Get<Marker>("Third/Barrel").calls, IsEmpty());
}

// One placement is looked at under two names. References written in the template are resolved by
// the names in the template, while the scene has to use the name after the override.
TEST_F(TemplateTest, ATemplatesReferencesHoldWhenAnOverrideRenamesTheirTarget) {
    ASSERT_TRUE(Build(R"({"objects": [
        {"id": "t", "template": "templates/Turret.json", "name": "T",
         "overrides": {"Barrel": {"name": "Cannon"}}},
        {"name": "Watcher", "components": [{"type": "Probe", "_target": "#t/Cannon/Tip"}]}
    ]})"))
        << errors.Format();
    EXPECT_EQ(Get<Probe>("T")._target, &Find("T/Cannon"))
        << "the template's \"#root/Barrel\" names its own child";
    EXPECT_EQ(Get<Probe>("Watcher")._target, &Find("T/Cannon/Tip")) << "the scene sees the overridden name";
}

// Each Battery copy contains two Turret copies, First and Second, so references have to stay
// within the right copy at two levels.
TEST_F(TemplateTest, TemplatesPlacedInTemplatesResolveInTheirOwnCopy) {
    ASSERT_TRUE(Build(R"({"objects": [
        {"template": "templates/Battery.json", "name": "One"},
        {"template": "templates/Battery.json", "name": "Two"}
    ]})"))
        << errors.Format();
    // The loop variable is a std::string, not a character pointer, so that paths can be built from
    // it with +.
    for (const std::string battery : {"One", "Two"}) {
        SCOPED_TRACE(battery);
        // The outer Probe reaches down into both inner copies, its target into First and its
        // marker into Second.
        EXPECT_EQ(Get<Probe>(battery)._target, &Find(battery + "/First/Barrel"));
        EXPECT_EQ(Get<Probe>(battery)._marker, &Get<Marker>(battery + "/Second/Barrel"));
        EXPECT_EQ(Get<Probe>(battery + "/First")._marker, &Get<Marker>(battery + "/First/Barrel"));
        // Here the reference runs upwards: the Battery template overrides a field of Second to
        // point to the Battery's own root, and that must be the root of the same copy.
        EXPECT_EQ(Get<Probe>(battery + "/Second")._target, &Find(battery))
            << "the template's override, in its copy";
        // The Battery's override gives Second's Marker the value 2. First keeps the Turret's value
        // 1, so overrides inside a template are also limited to the one placement they belong to.
        EXPECT_EQ(Get<Marker>(battery + "/Second/Barrel")._value, 2);
        EXPECT_EQ(Get<Marker>(battery + "/First/Barrel")._value, 1);
    }
}

// Pairs a faulty placement with one error line. The line is given in full, file name included,
// because some faults are reported against the template file instead of the scene.
struct PlacementErrorCase {
    std::string placement;  // the first object of the scene
    std::string line;       // one of the error lines
};

TEST_F(TemplateTest, BadPlacementsAreReportedWithFileAndPlace) {
    // The common start of lines about the scene file. Within this test the name hides the
    // fixture's scene.
    const std::string scene = std::string(SceneFile) + ": ";
    // A place is a JSON pointer, so a slash inside a key is written as ~1: the key "Barrel/Nope"
    // shows up as "Barrel~1Nope". The missing template appears twice because one placement gives
    // two lines, one naming the absent file and one naming the place that asked for it.
    const std::vector<PlacementErrorCase> cases = {
        {R"({"template": "templates/Turret.json", "overrides": {"Nope:Marker": {"_value": 1}}})",
         scene + "/objects/0/overrides/Nope:Marker: the template has no object 'Nope'"},
        {R"({"template": "templates/Turret.json", "overrides": {"Barrel/Nope": {"tag": "x"}}})",
         scene + "/objects/0/overrides/Barrel~1Nope: the template has no object 'Barrel/Nope'"},
        {R"({"template": "templates/Turret.json", "overrides": {"Barrel:Other": {}}})",
         scene + "/objects/0/overrides/Barrel:Other: the template's object 'Turret/Barrel' has no Other"},
        {R"({"template": "templates/Turret.json", "overrides": {"Barrel:Marker": {"_nope": 1}}})",
         scene + "/objects/0/overrides/Barrel:Marker/_nope: 'Marker' has no authored field '_nope'"},
        {R"({"template": "templates/Turret.json", "overrides": {"Barrel:Marker": {"_value": "x"}}})",
         scene + "/objects/0/overrides/Barrel:Marker/_value: expected a whole number, found a string"},
        {R"({"template": "templates/Turret.json", "overrides": {"Barrel:Marker": {"type": "Other"}}})",
         scene + "/objects/0/overrides/Barrel:Marker/type: an override cannot change a component's type"},
        {R"({"template": "templates/Turret.json", "overrides": {"Barrel": {"components": []}}})",
         scene +
             "/objects/0/overrides/Barrel/components: an object override sets only name, tag, layer, active, "
             "position, rotation, scale"},
        {R"({"template": "templates/Turret.json", "overrides": {"Barrel": {"layer": 40}}})",
         scene + "/objects/0/overrides/Barrel/layer: a layer is a number from 0 to 31"},
        {R"({"template": "templates/Turret.json", "overrides": {"Barrel": 5}})",
         scene + "/objects/0/overrides/Barrel: expected the values to override (a JSON object), found an "
                 "integer"},
        {R"({"template": "templates/Turret.json", "overrides": [1]})",
         scene + "/objects/0/overrides: expected overrides keyed by \"Child/Path\" or \"Child/Path:Type\" (a "
                 "JSON "
                 "object), found an array"},
        {R"({"template": "templates/Turret.json", "overrides": {":Probe": {"_target": "#nobody"}}})",
         scene + "/objects/0/overrides/:Probe/_target: reference '#nobody': no object with id 'nobody'"},
        {R"({"template": "templates/Turret.json", "overrides": {":Probe": {"_target": "#barrel"}}})",
         scene + "/objects/0/overrides/:Probe/_target: reference '#barrel': no object with id 'barrel'"},
        {R"({"template": "templates/Turret.json", "name": 5})",
         scene + "/objects/0/name: expected a string, found an integer"},
        {R"({"template": "templates/Turret.json", "rotation": [0, 90]})",
         scene +
             "/objects/0/rotation: expected Euler angles in degrees as a list of 3 numbers, found an array"},
        {R"({"template": "templates/Turret.json", "colour": "red"})",
         scene + "/objects/0/colour: unknown key 'colour'; expected one of template, id, name, tag, layer, "
                 "active, position, rotation, scale, overrides, attach, children"},
        {R"({"template": "templates/Turret.json", "attach": {"Barrel/Nope": [{"name": "Sight"}]}})",
         scene + "/objects/0/attach/Barrel~1Nope: the template has no object 'Barrel/Nope'"},
        {R"({"template": "templates/Turret.json", "attach": {"Barrel": {"name": "Sight"}}})",
         scene + "/objects/0/attach/Barrel: expected a list of objects, found an object"},
        {R"({"template": "templates/Turret.json", "attach": [{"name": "Sight"}]})",
         scene +
             "/objects/0/attach: expected lists of objects keyed by \"Child/Path\" (a JSON object), found "
             "an array"},
        {R"({"template": "templates/Turret.json", "attach": {"Barrel": [{"name": 1}]}})",
         scene + "/objects/0/attach/Barrel/0/name: expected a string, found an integer"},
        {R"({"template": "templates/Turret.json", "children": [{"name": 1}]})",
         scene + "/objects/0/children/0/name: expected a string, found an integer"},
        {R"({"template": 5})",
         scene + "/objects/0/template: expected the path of a template, found an integer"},
        {R"({"template": "templates/Missing.json"})", "templates/Missing.json: no such file"},
        {R"({"template": "templates/Missing.json"})",
         scene + "/objects/0/template: cannot load template 'templates/Missing.json'"},
        {R"({"template": "../data/templates/Turret.json"})",
         "../data/templates/Turret.json: an asset path may not leave the assets folder"},
        {R"({"template": "/work/templates/Turret.json"})",
         "/work/templates/Turret.json: an asset is named by a path below the assets folder"},
        {R"({"template": "templates/NotATemplate.json"})",
         "templates/NotATemplate.json: a template file is an object with a \"root\" object"},
        // Errors inside a template name the template file and the place in it.
        {R"({"template": "templates/Broken.json"})",
         "templates/Broken.json: /root/components/0/_nope: 'Marker' has no authored field '_nope'"},
        // The scene's ids do not reach into a template.
        {R"({"template": "templates/BadReference.json"})",
         "templates/BadReference.json: /root/components/0/_target: reference '#elsewhere': no object with id "
         "'elsewhere'"},
    };
    for (const PlacementErrorCase& c : cases) {
        SCOPED_TRACE(c.placement);
        // The second object gives each scene the id "elsewhere". The template that refers to
        // "#elsewhere" must still fail, which proves that template references are not looked up
        // among the scene's ids.
        const std::string document =
            R"({"objects": [)" + c.placement + R"(, {"id": "elsewhere", "name": "E"}]})";
        EXPECT_FALSE(Build(document));
        EXPECT_THAT(Lines(), Contains(c.line));
    }
}

// The rule ties two fields together, and each scene overrides only one of them, so it can only be
// judged on the merged values. The error therefore names the overridden component as a whole, not
// a single field.
TEST_F(TemplateTest, RulesBetweenFieldsHoldAfterThePlacementsOverrides) {
    ASSERT_TRUE(Build(R"({"objects": [{"template": "templates/Window.json",
                                        "overrides": {":Window": {"_close": 5}}}]})"))
        << errors.Format();
    EXPECT_FALSE(Build(R"({"objects": [{"template": "templates/Window.json",
                                         "overrides": {":Window": {"_open": 3}}}]})"));
    EXPECT_THAT(Lines(), ElementsAre(std::string(SceneFile) +
                                     ": /objects/0/overrides/:Window: 'Window': a window opens before it closes"));
}

TEST_F(TemplateTest, AnOverrideMayReplaceARequiredFieldButNotClearIt) {
    // The new anchor is an object inside the same copy, reached through the placement's own id. A
    // required field may thus change its target, but null would leave it empty and is refused at
    // the field's place.
    ASSERT_TRUE(Build(R"({"objects": [{"id": "t", "template": "templates/Tethered.json",
                                        "overrides": {":Tethered": {"_anchor": "#t/Post"}}}]})"))
        << errors.Format();
    EXPECT_FALSE(Build(R"({"objects": [{"template": "templates/Tethered.json",
                                         "overrides": {":Tethered": {"_anchor": null}}}]})"));
    EXPECT_THAT(Lines(), ElementsAre(std::string(SceneFile) +
                                     ": /objects/0/overrides/:Tethered/_anchor: 'Tethered' needs its field "
                                     "'_anchor'; an override cannot clear it"));
}

// An ordinary object and a template placement both claim "x". Ids of the two kinds are compared
// with each other, and the single error stands at the second use.
TEST_F(TemplateTest, PlacementIdsShareTheSceneScope) {
    EXPECT_FALSE(Build(R"({"objects": [
        {"id": "x", "name": "X"},
        {"id": "x", "template": "templates/Turret.json"}
    ]})"));
    EXPECT_THAT(Lines(), ElementsAre(std::string(SceneFile) +
                                     ": /objects/1/id: the id 'x' is used twice in this file"));
}

TEST_F(TemplateTest, ANestingCycleIsReportedNotFollowedForever) {
    for (const std::string name : {"templates/CycleA.json", "templates/SelfTwice.json"}) {
        SCOPED_TRACE(name);
        // The steady clock is used because a change of the system time cannot disturb it.
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(Build(R"({"objects": [{"template": ")" + name + R"("}]})"));
        // A loader that kept expanding a template which contains itself would run out of time here
        // or never return. The two-second bound is wide enough not to depend on the speed of the
        // machine.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
        ASSERT_FALSE(errors.Empty());
        EXPECT_THAT(errors.All().front().reason, HasSubstr("places itself"));
        // The cap on the count makes sure that a cycle is reported where it closes and not again
        // for every level of nesting.
        EXPECT_LE(errors.Count(), 2u) << errors.Format();
    }
    EXPECT_FALSE(Build(R"({"objects": [{"name": "Start"}, {"template": "templates/CycleA.json"}]})"));
    // The error stands in CycleB, at the placement that would enter CycleA a second time. The
    // chain in the message lists the files in the order they were entered, so it begins and ends
    // with the same name.
    EXPECT_THAT(Lines(), ElementsAre("templates/CycleB.json: /root/children/0/template: template "
                                     "'templates/CycleA.json' places itself: templates/CycleA.json -> "
                                     "templates/CycleB.json -> templates/CycleA.json"));

    engine.Scenes().LoadEmpty();
    // Loading a template that places itself succeeds, since the cycle only comes to light when a
    // copy is made. Instantiate then returns null and writes its errors to the engine's log, as it
    // has no error list to fill.
    const auto selfPlacing = Load("templates/SelfTwice.json");
    ASSERT_NE(selfPlacing, nullptr);
    EXPECT_EQ(engine.Scenes().Instantiate(*selfPlacing), nullptr);
    EXPECT_EQ(engine.GetLog().ErrorCount(), 2u) << "a run-time copy checks the same";
}

TEST_F(TemplateTest, RunTimeCopiesComeToLifeAtOnceAndStartBeforeTheNextFramePass) {
    platform::Scene& running = engine.Scenes().LoadEmpty();
    // One frame passes first, so the copy is made in a scene that is already running.
    engine.Tick(1.0 / 60.0);
    const auto source = Load("templates/Life.json");
    ASSERT_NE(source, nullptr);

    platform::SceneObject* copy = engine.Scenes().Instantiate(*source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->GetScene(), &running);
    EXPECT_TRUE(copy->ActiveInHierarchy());
    // Each object is created and enabled before the next one is touched, parent first. Start is
    // missing from the list because it waits for the next tick.
    EXPECT_THAT(log, ElementsAre("create root", "enable root", "create child", "enable child"))
        << "creation and enabled at once; an inactive child waits";

    log.clear();
    engine.Tick(1.0 / 60.0);
    // The moments run in passes over both objects: all starts, then all frame calls, then all late
    // calls. An object therefore cannot see a frame call before its sibling or parent has started.
    EXPECT_THAT(log, ElementsAre("start root", "start child", "frame root", "frame child", "late root",
                                 "late child"));
}

// The copy is made while the frame pass is under way, by Spawner's OnFrame. It must not be drawn
// into the rest of that tick.
TEST_F(TemplateTest, ACopyMadeDuringAFrameStartsBeforeTheNextFramePass) {
    engine.Types().Register<Spawner>("Spawner");
    platform::Scene& running = engine.Scenes().LoadEmpty();
    Spawner& spawner = running.CreateObject("Spawner").AddComponent<Spawner>();
    spawner._template = Load("templates/Life.json");

    engine.Tick(1.0 / 60.0);
    ASSERT_NE(spawner.copy, nullptr);
    // In the tick that made the copy, only create and enable are logged. A frame or late entry
    // here would mean that a component was updated before its start.
    EXPECT_THAT(log, ElementsAre("create root", "enable root", "create child", "enable child"))
        << "no late call before start";

    log.clear();
    engine.Tick(1.0 / 60.0);
    // The following tick gives the same sequence as for a copy made between frames, so the time of
    // creation makes no difference from then on.
    EXPECT_THAT(log, ElementsAre("start root", "start child", "frame root", "frame child", "late root",
                                 "late child"));
}

TEST_F(TemplateTest, RunTimeCopiesAreIndependentAndPlaced) {
    engine.Scenes().LoadEmpty();
    const auto source = Load("templates/Turret.json");
    ASSERT_NE(source, nullptr);
    const platform::Quat turn = platform::math::FromEuler({0, 90, 0});
    // The first copy is given a position and a rotation, the second uses the call without them.
    // Both come from one template object, which has to remain reusable after the first copy.
    platform::SceneObject* first = engine.Scenes().Instantiate(*source, {1, 2, 3}, turn);
    platform::SceneObject* second = engine.Scenes().Instantiate(*source);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetTransform().Position(), platform::Vec3(1, 2, 3));
    // The rotation is compared by the angle between the two quaternions, within a small tolerance,
    // as rounding may alter their components. The position of whole numbers can be compared
    // exactly.
    EXPECT_LT(platform::math::Angle(first->GetTransform().Rotation(), turn), 1e-3f);
    // Each Probe must point into its own copy. If the references were resolved once per template,
    // both copies would share the same Barrel.
    for (platform::SceneObject* copy : {first, second}) {
        platform::SceneObject& barrel = copy->GetTransform().Find("Barrel")->Object();
        EXPECT_EQ(copy->GetComponent<Probe>()->_marker, barrel.GetComponent<Marker>());
        EXPECT_EQ(copy->GetComponent<Probe>()->_target, &barrel);
    }
    EXPECT_EQ(engine.GetLog().ErrorCount(), 0u);
}

TEST_F(TemplateTest, ABrokenCopyIsLoggedAndNeverComesToLife) {
    engine.Scenes().LoadEmpty();
    // The template loads without complaint although a field in it has the wrong type. The fault is
    // found only when a copy is made, so it goes to the engine's log and Instantiate returns null.
    const auto source = Load("templates/BrokenLife.json");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(engine.Scenes().Instantiate(*source), nullptr);
    EXPECT_EQ(engine.GetLog().ErrorCount(), 1u);
    // The fault lies in the root's second component, and the logged line gives the template file
    // and the place in it, just as an error during scene loading would.
    EXPECT_THAT(engine.GetLog().Recent().back().text,
                HasSubstr("templates/BrokenLife.json: /root/components/1/_label: expected a string"));
    // A tick follows so that a leftover object would have the chance to start or receive a frame
    // call. The empty log shows that no Life component was created, enabled or started at any
    // point.
    engine.Tick(1.0 / 60.0);
    EXPECT_THAT(log, IsEmpty());
}

}  // namespace
}  // namespace datatest
