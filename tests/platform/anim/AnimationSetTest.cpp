/*
 * Loads animation sets from JSON through an AssetLibrary and checks what good files yield and
 * which errors bad ones leave behind. Good sets come from the fixture folder; bad ones are strings
 * with one fault each, written to a temporary folder and run through a single parameterised test.
 * Set() builds most of those strings at namespace scope, and the table of cases only points into
 * them. The last test loads a scene that refers to a bad set and checks that the errors of both
 * files arrive in one list, in order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/AnimationSet.h"
#include "platform/data/AssetLibrary.h"
#include "support/CaseName.h"
#include "support/TestEngine.h"

namespace {

using platform::AnimationParameterType;
using platform::AnimationSet;
using platform::AnimationTransition;
using platform::ConditionKind;

// Adjacent string literals are joined here, so the macro has to expand to a literal and not to a
// variable.
const char* const Fixtures = STILLSHOT_TEST_FIXTURES "/anim";

TEST(AnimationSet, ReadsParametersStatesTransitionsAndClips) {
    platform::AssetLibrary library(Fixtures);
    platform::LoadErrors errors;
    const auto set = library.Load<AnimationSet>("Transitions.json", errors);
    // The checks below dereference the set, so a failed load must stop the test here; the message
    // then lists every collected error.
    ASSERT_NE(set, nullptr) << errors.Format();

    ASSERT_EQ(set->Parameters().size(), 4u);
    EXPECT_EQ(set->Parameters()[2].type, AnimationParameterType::Bool);
    EXPECT_EQ(set->Parameters()[3].defaultFloat, 1.0f);
    // EntryState() is an index into States(), not a name, and is cast for use as a subscript.
    EXPECT_EQ(set->States()[static_cast<std::size_t>(set->EntryState())].name, "A");

    const AnimationTransition& anyState = set->Transitions()[0];
    // A transition from any state holds a marker in from, where others hold the index of their
    // source; to is an index that can be compared with the result of FindState.
    EXPECT_EQ(anyState.from, AnimationTransition::AnyState);
    EXPECT_EQ(anyState.to, set->FindState("Hidden"));
    const AnimationTransition& faster = set->Transitions()[5];
    // Asserted, not just expected, because the next lines read conditions[0].
    ASSERT_EQ(faster.conditions.size(), 1u);
    EXPECT_EQ(faster.conditions[0].kind, ConditionKind::FloatGreater);
    EXPECT_EQ(faster.conditions[0].threshold, 2.0f);

    const auto loop = library.Load<AnimationSet>("LoopHalf.json", errors);
    ASSERT_NE(loop, nullptr) << errors.Format();
    // Events come sorted by time whatever the file's order.
    std::string order;
    for (const auto& event : loop->Clips()[0].Events()) {
        // The argument is a variant, and std::get throws if it holds anything but a string, so
        // this also checks the argument's type. The space added after each one explains the
        // trailing space in the expected text.
        order += std::get<std::string>(event.argument) + " ";
    }
    EXPECT_EQ(order, "start mid end ");
}

// Holds bare pointers and owns nothing, so the texts must live as long as the tests run; the
// constants below do.
struct BrokenCase {
    const char* name;
    const char* text;
    // The first error: file, JSON place and reason; only its start where the wording belongs to the
    // shared readers of JSON and values.
    const char* error;
};

class BrokenSet : public ::testing::TestWithParam<BrokenCase> {};

// The library is rooted at the temporary folder, so the expected errors name the file relative to
// that root, as animations/Bad.json. A refused load must give both a null set and at least one
// error. Only the first error is compared, so further ones do not fail a case.
TEST_P(BrokenSet, IsRefusedWithTheFileAndPlaceOfTheFault) {
    testing_support::TemporaryFolder folder;
    folder.Write("animations/Bad.json", GetParam().text);
    platform::AssetLibrary library(folder.Path());
    platform::LoadErrors errors;
    EXPECT_EQ(library.Load<AnimationSet>("animations/Bad.json", errors), nullptr);
    ASSERT_FALSE(errors.Empty());
    EXPECT_THAT(errors.All()[0].Format(), testing::StartsWith(GetParam().error));
}

// A sound set, broken one place at a time.
std::string Set(const std::string& states, const std::string& transitions = "[]",
                const std::string& clips = R"({"C": {"length": 1}})") {
    // The parameters and the entry are the same for each set built here: a trigger Go, a bool On
    // and entry S. The states passed in therefore need one named S, or the entry itself becomes a
    // second fault.
    return R"({"parameters": [{"name": "Go", "type": "trigger"}, {"name": "On", "type": "bool"}],
               "entry": "S", "states": )" +
           states + R"(, "transitions": )" + transitions + R"(, "clips": )" + clips + "}";
}

// Both states play C, which the default clips define, so a case can break a transition or a clip
// while the states stay sound.
const std::string States = R"([{"name": "S", "clip": "C"}, {"name": "T", "clip": "C"}])";
const std::string SyntaxError = "{\"entry\": \"S\",\n \"states\": [}";
const std::string UnknownClip = Set(R"([{"name": "S", "clip": "Missing"}])");
const std::string MisspeltKey = Set(R"([{"name": "S", "clip": "C", "lop": true}])");
// Written out in full because Set() always enters at S.
const std::string UnknownEntry = R"({"entry": "Nowhere", "states": [{"name": "S", "clip": "C"}],
                                     "clips": {"C": {"length": 1}}})";
const std::string NoCondition = Set(States, R"([{"from": "S", "to": "T"}])");
// The condition on Go is sound, so the negative duration is the only fault.
const std::string NegativeDuration =
    Set(States, R"([{"from": "S", "to": "T", "duration": -0.2, "conditions": [{"parameter": "Go"}]}])");
// On is a bool, which has no order to compare by, so "greater" does not suit it.
const std::string BoolTestedAsFloat =
    Set(States, R"([{"from": "*", "to": "T", "conditions": [{"parameter": "On", "greater": 1}]}])");
const std::string TriggerAsSpeed = Set(R"([{"name": "S", "clip": "C", "speedParameter": "Go"}])");
const std::string LateEvent =
    Set(States, "[]", R"({"C": {"length": 1, "events": [{"time": 1.5, "method": "M"}]}})");
// The second key goes back from 0.5 to 0.2, so the error is expected at keys/1, the key that
// breaks the order, and not at the one before it.
const std::string KeysOutOfOrder = Set(States, "[]", R"({"C": {"length": 1, "tracks": [{"property": "alpha",
    "keys": [{"time": 0.5, "value": 1}, {"time": 0.2, "value": 0}]}]}})");
const std::string UnknownProperty =
    Set(States, "[]", R"({"C": {"length": 1, "tracks": [{"property": "position", "keys": []}]}})");
const std::string BadKeyValue = Set(States, "[]", R"({"C": {"length": 1, "tracks": [{"path": "Arm",
    "property": "localPosition", "keys": [{"time": 0, "value": [1, 2]}]}]}})");
const std::string ZeroLength = Set(States, "[]", R"({"C": {"length": 0}})");
// 3000000000 is above 2147483647, the largest 32-bit signed integer. A whole number out of that
// range must be refused, not wrapped or turned into a float.
const std::string HugeWholeArgument = Set(
    States, "[]", R"({"C": {"length": 1, "events": [{"time": 0, "method": "M", "argument": 3000000000}]}})");
// 1e300 is far above the largest float, about 3.4e38, and is expected to give another message than
// the whole number above.
const std::string HugeArgument =
    Set(States, "[]", R"({"C": {"length": 1, "events": [{"time": 0, "method": "M", "argument": 1e300}]}})");

// Places are written as paths from the root of the JSON, with keys for objects and indices from 0
// for arrays: /clips/C/tracks/0/keys/1/time is the time of the second key in the first track of
// clip C.
INSTANTIATE_TEST_SUITE_P(
    AnimationSet, BrokenSet,
    ::testing::Values(
        BrokenCase{"SyntaxError", SyntaxError.c_str(),
                   "animations/Bad.json: not valid JSON at line 2, column 13: "},
        BrokenCase{"UnknownClip", UnknownClip.c_str(),
                   "animations/Bad.json: /states/0/clip: no clip named 'Missing' in this set"},
        BrokenCase{"MisspeltKey", MisspeltKey.c_str(),
                   "animations/Bad.json: /states/0/lop: unknown key 'lop'; expected one of name, clip, loop, "
                   "speed, speedParameter"},
        BrokenCase{"UnknownEntry", UnknownEntry.c_str(),
                   "animations/Bad.json: /entry: no state named 'Nowhere'"},
        BrokenCase{
            "NoCondition", NoCondition.c_str(),
            "animations/Bad.json: /transitions/0: a transition needs conditions, an exit time or both"},
        BrokenCase{"NegativeDuration", NegativeDuration.c_str(),
                   "animations/Bad.json: /transitions/0/duration: "},
        BrokenCase{
            "BoolTestedAsFloat", BoolTestedAsFloat.c_str(),
            "animations/Bad.json: /transitions/0/conditions/0: a bool condition tests \"equals\": true or "
            "false"},
        BrokenCase{
            "TriggerAsSpeed", TriggerAsSpeed.c_str(),
            "animations/Bad.json: /states/0/speedParameter: parameter 'Go' is a trigger; expected a float"},
        BrokenCase{"LateEvent", LateEvent.c_str(),
                   "animations/Bad.json: /clips/C/events/0/time: time 1.5 lies outside the clip (0 to 1 s)"},
        BrokenCase{"KeysOutOfOrder", KeysOutOfOrder.c_str(),
                   "animations/Bad.json: /clips/C/tracks/0/keys/1/time: keys must be in time order"},
        BrokenCase{"UnknownProperty", UnknownProperty.c_str(),
                   "animations/Bad.json: /clips/C/tracks/0/property: unknown property 'position'; expected "
                   "localPosition, localRotation, localScale, active, color, alpha"},
        BrokenCase{"BadKeyValue", BadKeyValue.c_str(),
                   "animations/Bad.json: /clips/C/tracks/0/keys/0/value: "},
        BrokenCase{"ZeroLength", ZeroLength.c_str(),
                   "animations/Bad.json: /clips/C/length: a clip lasts at least 0.001 s"},
        BrokenCase{
            "HugeWholeArgument", HugeWholeArgument.c_str(),
            "animations/Bad.json: /clips/C/events/0/argument: expected a whole number from -2147483648 to "
            "2147483647, found 3000000000"},
        BrokenCase{"HugeArgument", HugeArgument.c_str(),
                   "animations/Bad.json: /clips/C/events/0/argument: the number 1e+300 is too large for this "
                   "field"}),
    testing_support::CaseName());

TEST(AnimationSet, ASceneNamingABrokenSetReportsBothPlaces) {
    testing_support::TemporaryFolder folder;
    folder.Write("animations/Bad.json", UnknownClip);
    // The scene has two faults of its own: it names a set that cannot load, and its update mode is
    // not one of the accepted names. Write() returns the path that LoadFileNow takes below.
    const auto scene = folder.Write("scenes/Rig.json", R"({"objects": [{"name": "Rig", "components": [
        {"type": "AnimationController", "_animationSet": "animations/Bad.json",
         "_updateMode": "Scaled"}]}]})");
    auto engine = testing_support::MakePlatformEngine(testing_support::QuietSettings(folder, folder.Path()));
    platform::LoadErrors errors;
    EXPECT_FALSE(engine->Scenes().LoadFileNow(scene, errors));
    // One load reports all three, so reading goes on after the set has failed: first the fault
    // inside the set, then the scene's reference to it, then the update mode. The count is
    // asserted because the entries are read by index.
    ASSERT_EQ(errors.Count(), 3u) << errors.Format();
    EXPECT_EQ(errors.All()[0].Format(),
              "animations/Bad.json: /states/0/clip: no clip named 'Missing' in this set");
    EXPECT_EQ(errors.All()[1].file, "scenes/Rig.json");
    EXPECT_EQ(errors.All()[1].path, "/objects/0/components/0/_animationSet");
    EXPECT_EQ(errors.All()[2].path, "/objects/0/components/0/_updateMode");
    EXPECT_NE(errors.All()[2].reason.find("ScaledTime, RealTime"), std::string::npos);
}

}  // namespace
