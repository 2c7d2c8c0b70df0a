/*
 * Follows a hostage to its two endings, death and rescue, and checks that a hostage lacking a
 * required reference is refused at load. The JSON comes from HostageObject, whose fields argument
 * lets the refusal cases leave out or null a reference. For the other tests Load puts the hostage
 * and an events hub in one scene and subscribes to the death and defeat events, so it has to run
 * first. The outcome is then read from the recorded events, the animators' triggers and the
 * objects' active flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/CharacterScene.h"
#include "characters/Hostage.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "weapons/TemporaryObject.h"

namespace {

// A hostage with its emotes as children; the emotes' own active flags are given.
std::string HostageObject(
    bool helpActive, bool happyActive,
    const std::string& fields = R"("_emotesHandler": "#h:HostageEmotes", "_tempObj": "#h:TemporaryObject")") {
    // The id and the name differ: references inside the JSON start with "#h", while the tests look
    // objects up under "Hostage".
    return R"({"name": "Hostage", "id": "h", "components": [
        {"type": "Hostage", "_animator": "#h:AnimationController", "_customizer": "#h:CharacterCustomizer", )" +
           fields + R"(},
        {"type": "HostageEmotes", "_helpEmote": "#h/Help:AnimationController",
         "_happyEmote": "#h/Happy:AnimationController"},
        )" +
           characters_test::Customizer("h") + R"(,
        {"type": "AnimationController"},
        {"type": "TemporaryObject", "_automaticStart": false, "_lifetime": 1}],
      "children": [)" +
           characters_test::LookChildren("h") + R"(, {"name": "Help", "active": )" +
           (helpActive ? "true" : "false") +
           R"(, "components": [{"type": "AnimationController"}]},
           {"name": "Happy", "active": )" +
           (happyActive ? "true" : "false") + R"(, "components": [{"type": "AnimationController"}]}]})";
}

class HostageTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world{characters_test::Assets};
    platform::Scene* scene = nullptr;
    std::vector<game::Target*> group;
    int hostageDeaths = 0;
    // Keeping every delay in a list lets one comparison check both how often defeat was announced
    // and with what delay.
    std::vector<float> defeats;
    platform::EventConnection deathHeard;
    platform::EventConnection defeatHeard;

    void Load(bool helpActive = true, bool happyActive = false) {
        scene = &world.LoadObjects(characters_test::Hub() + "," + HostageObject(helpActive, happyActive));
        group = {Hostage()};
        Hostage()->SetGroupList(group);
        // The manager comes from the hub in the scene just loaded, so neither subscription can be
        // made earlier.
        deathHeard = game::EventsManager::Instance->OnHostageDie.Subscribe([this] { ++hostageDeaths; });
        defeatHeard = game::EventsManager::Instance->OnDefeat.Subscribe(
            [this](float delay) { defeats.push_back(delay); });
    }

    game::Hostage* Hostage() const { return scene->Find("Hostage")->GetComponent<game::Hostage>(); }
    platform::AnimationController* Animator(const std::string& path) const {
        return scene->Find(path)->GetComponent<platform::AnimationController>();
    }
};

TEST_F(HostageTest, DyingLosesTheLevelAfterTwoSecondsAndGreysTheHostageInItsGroup) {
    Load();
    Hostage()->Die();

    EXPECT_TRUE(Hostage()->IsDead());
    EXPECT_EQ(hostageDeaths, 1);
    // Comparing the whole list means exactly one defeat, with a delay of 2. A second announcement
    // would fail here too.
    EXPECT_EQ(defeats, std::vector<float>{2.0f});
    EXPECT_EQ(group, std::vector<game::Target*>{Hostage()}) << "a dead hostage stays in its group";
    const auto* body = scene->Find("Hostage/Body")->GetComponent<platform::SkinnedMeshRenderer>();
    // Slot 1 is the red material and slot 0 the white one. Its emission goes from 0.5 to 0.45,
    // although nothing in the hostage's JSON asks for that.
    EXPECT_FLOAT_EQ(body->DrawnMaterial(1)->GetColor("_Color").r, 0.3f);
    EXPECT_FLOAT_EQ(body->DrawnMaterial(0)->GetColor("_Emission").g, 0.45f);
    EXPECT_EQ(
        scene->Find("Hostage/Face")->GetComponent<platform::MeshRenderer>()->SharedMaterial()->AssetName(),
        "materials/FaceDead.json");
}

struct EmoteCase {
    const char* name;
    bool helpActive;
    bool happyActive;
};

class HostageDeathEmotes : public HostageTest, public ::testing::WithParamInterface<EmoteCase> {};

TEST_P(HostageDeathEmotes, OnlyEmotesSwitchedOnThemselvesAreToldToDisappear) {
    Load(GetParam().helpActive, GetParam().happyActive);
    Hostage()->Die();
    // The trigger is compared with the flag itself, so a hidden emote must get no trigger just as
    // a shown one must get it.
    EXPECT_EQ(Animator("Hostage/Help")->IsTriggerSet("Disappear"), GetParam().helpActive);
    EXPECT_EQ(Animator("Hostage/Happy")->IsTriggerSet("Disappear"), GetParam().happyActive);
}

INSTANTIATE_TEST_SUITE_P(ActiveFlags, HostageDeathEmotes,
                         ::testing::Values(EmoteCase{"HelpShown", true, false},
                                           EmoteCase{"BothShown", true, true},
                                           EmoteCase{"NoneShown", false, false}),
                         testing_support::CaseName());

TEST_F(HostageTest, SavedReactionSwapsTheEmotesCheersAndSwitchesTheHostageOff) {
    Load(true, false);
    // A null target is accepted here: the hostage calls for help without needing anyone to look
    // at.
    Hostage()->CallReaction(nullptr);
    EXPECT_TRUE(Animator("Hostage")->IsTriggerSet("Help"));

    Hostage()->CallSavedReaction();
    EXPECT_TRUE(Animator("Hostage/Help")->IsTriggerSet("Disappear"));
    // The happy emote was loaded switched off, so it has to be made active as well as told to
    // appear.
    EXPECT_TRUE(scene->Find("Hostage/Happy")->ActiveSelf());
    EXPECT_TRUE(Animator("Hostage/Happy")->IsTriggerSet("Appear"));
    EXPECT_TRUE(Animator("Hostage")->IsTriggerSet("Saved"));
    EXPECT_TRUE(scene->Find("Hostage")->GetComponent<game::TemporaryObject>()->Counting());
    // At sixty frames a second this is about 1.17 seconds, longer than the hostage's lifetime of
    // 1.
    world.Frames(70);
    EXPECT_FALSE(scene->Find("Hostage")->ActiveSelf());
    // Vanishing after a rescue must not count as losing the hostage.
    EXPECT_TRUE(defeats.empty());
}

struct MalformedCase {
    const char* name;
    const char* fields;
    // The quotes are part of the text, so the report has to contain the field's name in quotes.
    const char* field;
};

// This suite does not use the fixture above, because its Load expects a scene that loads.
class MalformedHostage : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedHostage, IsRefusedWithTheFileAndTheMissingField) {
    testing_support::GameTestEngine world{characters_test::Assets};
    // The scene is written to a real file so that the report has a file name to show.
    const auto path = world.folder.Write(
        "Hostages.json", R"({"objects": [)" + HostageObject(true, false, GetParam().fields) + "]}");
    platform::LoadErrors errors;
    EXPECT_FALSE(world.engine->Scenes().LoadFileNow(path, errors));
    const std::string report = errors.Format();
    EXPECT_NE(report.find("Hostages.json"), std::string::npos) << report;
    // The path leads to the first component of the first object, which is the Hostage component
    // itself.
    EXPECT_NE(report.find("/objects/0/components/0"), std::string::npos) << report;
    EXPECT_NE(report.find(GetParam().field), std::string::npos) << report;
}

// One case leaves a reference out and the other sets it to null, and both have to be refused.
INSTANTIATE_TEST_SUITE_P(
    RequiredReferences, MalformedHostage,
    ::testing::Values(
        MalformedCase{"NoTemporaryObject", R"("_emotesHandler": "#h:HostageEmotes")", "'_tempObj'"},
        MalformedCase{"NullEmotes", R"("_emotesHandler": null, "_tempObj": "#h:TemporaryObject")",
                      "'_emotesHandler'"}),
    testing_support::CaseName());

}  // namespace
