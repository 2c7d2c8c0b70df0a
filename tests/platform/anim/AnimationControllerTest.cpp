/*
 * Drives an animation controller with small fixture sets, a known number of frames and a fixed
 * frame length, then checks which events fired, in which frame, and what pose was written. The
 * Animated helper owns the engine and one object, on which a Recorder notes the events the
 * controller sends. Objects that a set animates have to be created before it is played. The tests
 * go from event timing over transitions, swapped sets and tracks to traced parameters and fading
 * between states. Expected frames and poses follow from adding up frame lengths, so the numbers in
 * the tests depend on the times in the fixtures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSet.h"
#include "platform/core/ColorTarget.h"
#include "platform/engine/Engine.h"
#include "support/CaseName.h"
#include "support/TestEngine.h"

namespace {

using platform::AnimationController;
using platform::AnimationSet;
using platform::AnimationUpdateMode;
using platform::Color;
using platform::Vec3;
using testing_support::TestEngine;

// Adjacent string literals are joined by the compiler, so the macro has to expand to a literal and
// not to a variable.
const char* const Fixtures = STILLSHOT_TEST_FIXTURES "/anim";

// Receives the animation events: writes each call with the frame it came in.
class Recorder : public platform::Behaviour {
public:
    // Comparing whole notes checks text and timing together; the printer makes a failed comparison
    // readable.
    struct Note {
        std::uint64_t frame;
        std::string text;
        bool operator==(const Note&) const = default;
        friend void PrintTo(const Note& note, std::ostream* out) {
            *out << "frame " << note.frame << " " << note.text;
        }
    };

    std::vector<Note> notes;
    // Null by default, which turns Swap into a call without effect.
    std::shared_ptr<const AnimationSet> swapTo;

    // Animation events name their method by text, so a method has to be registered here under that
    // name to be reachable.
    static void Reflect(platform::TypeBuilder<Recorder>& type) {
        type.Method("Mark", &Recorder::Mark)
            .Method("Swap", &Recorder::Swap)
            .Method("Count", &Recorder::Count)
            .Method("Scale", &Recorder::Scale);
    }

    void Mark(const std::string& text) { notes.push_back({GetTime().FrameCount(), text}); }
    // Runs inside the controller's own update, so the set is replaced while the controller is
    // still working through the events of the old one.
    void Swap() {
        if (swapTo != nullptr) {
            Object().GetComponent<AnimationController>()->SetAnimationSet(swapTo);
        }
    }
    // The prefix shows which kind of argument arrived. std::to_string writes a float with six
    // decimals, so 0.25 is noted as "float 0.250000".
    void Count(int value) { notes.push_back({GetTime().FrameCount(), "int " + std::to_string(value)}); }
    void Scale(float value) { notes.push_back({GetTime().FrameCount(), "float " + std::to_string(value)}); }

    // Drops the frames, for tests in which just the order of the events matters.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Note& note : notes) {
            texts.push_back(note.text);
        }
        return texts;
    }
};

// The smallest colour-bearing component: what a UI image or a text label offers an alpha track.
class TintedPanel : public platform::Component, public platform::ColorTarget {
public:
    Color GetColor() const override { return _color; }
    void SetColor(const Color& color) override { _color = color; }

private:
    // Differs in red, blue and alpha from the 0.5 that the track test expects, so the check there
    // passes only if the controller has written the colour.
    Color _color{0.2f, 0.4f, 0.6f, 1.0f};
};

// An engine on the animation fixtures, with one animated object "Rig" that records its events.
class Animated {
public:
    // The Recorder type is registered before a scene file is loaded, so that Rig.json can carry
    // one too. Without a stream, the engine is given none to write its trace to.
    explicit Animated(std::ostream* trace = nullptr) {
        auto settings = testing_support::QuietSettings(folder, Fixtures);
        settings.traceStream = trace;
        engine = testing_support::MakePlatformEngine(settings);
        engine->Types().Register<Recorder>("Recorder");
        scene = &engine->Scenes().LoadEmpty("Test");
        rig = &scene->CreateObject("Rig");
        recorder = &rig->AddComponent<Recorder>();
        controller = &rig->AddComponent<AnimationController>();
    }

    // Starts the set; the objects its tracks animate must exist by now.
    void Play(const std::string& setName) { controller->SetAnimationSet(Load(setName)); }

    platform::SceneObject& Child(const std::string& name, platform::SceneObject& parent) {
        return scene->CreateObject(name, &parent.GetTransform());
    }

    // Uses an expectation because an assertion cannot leave a function that returns a value; after
    // a failed load the test goes on with whatever came back.
    std::shared_ptr<const AnimationSet> Load(const std::string& name) {
        platform::LoadErrors errors;
        auto set = engine->Assets().Load<AnimationSet>(name, errors);
        EXPECT_TRUE(errors.Empty()) << errors.Format();
        return set;
    }

    // The delta is real time; how much of it reaches the clip depends on the time scale, the
    // update mode and the speed. The first tick is frame 1.
    void Frames(int count, double realDelta) {
        for (int i = 0; i < count; ++i) {
            engine->Tick(realDelta);
        }
    }

    // Declared before the engine, whose settings are built on it: members are destroyed in reverse
    // order, so the folder outlives the engine.
    testing_support::TemporaryFolder folder;
    std::unique_ptr<platform::Engine> engine;
    // These pointers own nothing; they refer to objects in the engine's scene and are filled once
    // the engine exists.
    platform::Scene* scene = nullptr;
    platform::SceneObject* rig = nullptr;
    Recorder* recorder = nullptr;
    AnimationController* controller = nullptr;
};

struct TimingCase {
    const char* name;
    double frameDelta;
    float speed;
    AnimationUpdateMode mode;
    float timeScale;
    // In scaled time this is 0.8 / (frameDelta * speed * timeScale), in real time the same without
    // timeScale. At sixtieths and speed 0.2 a frame advances 1/300 s, which gives 240.
    std::uint64_t expectedFrame;  // the first frame whose advance reaches 0.8 s of clip time
    friend void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }
};

class EventTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(EventTiming, AnEventFiresOnceInTheFrameThatPassesItsTime) {
    const TimingCase& c = GetParam();
    Animated world;
    world.Play("EventAt08.json");
    world.engine->GetTime().SetTimeScale(c.timeScale);
    world.controller->SetUpdateMode(c.mode);
    world.controller->SetFloat("Speed", c.speed);

    // Twice the frames needed, so that an event firing a second time, or late, would show up in
    // the notes.
    world.Frames(static_cast<int>(c.expectedFrame * 2), c.frameDelta);

    EXPECT_EQ(world.recorder->notes, (std::vector<Recorder::Note>{{c.expectedFrame, "0.8"}}));
}

INSTANTIATE_TEST_SUITE_P(
    AnimationController, EventTiming,
    ::testing::Values(
        TimingCase{"Sixtieths", 1.0 / 60, 1.0f, AnimationUpdateMode::ScaledTime, 1.0f, 48},
        TimingCase{"Tenths", 0.1, 1.0f, AnimationUpdateMode::ScaledTime, 1.0f, 8},
        TimingCase{"SixtiethsSlowClip", 1.0 / 60, 0.2f, AnimationUpdateMode::ScaledTime, 1.0f, 240},
        TimingCase{"TenthsSlowClip", 0.1, 0.2f, AnimationUpdateMode::ScaledTime, 1.0f, 40},
        TimingCase{"ScaledHalfTime", 1.0 / 60, 1.0f, AnimationUpdateMode::ScaledTime, 0.5f, 96},
        TimingCase{"ScaledSlowClipTenths", 0.1, 0.2f, AnimationUpdateMode::ScaledTime, 0.5f, 80},
        TimingCase{"RealIgnoresTimeScale", 1.0 / 60, 1.0f, AnimationUpdateMode::RealTime, 0.5f, 48},
        TimingCase{"RealSlowClipTenths", 0.1, 0.2f, AnimationUpdateMode::RealTime, 0.2f, 40},
        TimingCase{"RealInFrozenTime", 0.1, 1.0f, AnimationUpdateMode::RealTime, 0.0f, 8},
        // Float deltas that sum to just below the event's time: it is due up to rounding.
        TimingCase{"TenthsInSlowMotion", 0.1, 1.0f, AnimationUpdateMode::ScaledTime, 0.2f, 40},
        TimingCase{"Fiftieths", 0.02, 1.0f, AnimationUpdateMode::ScaledTime, 1.0f, 40}),
    testing_support::CaseName());

TEST(AnimationController, IsAuthoredInSceneFiles) {
    Animated world;
    platform::LoadErrors errors;
    ASSERT_TRUE(world.engine->Scenes().LoadFileNow(std::string(Fixtures) + "/scenes/Rig.json", errors))
        << errors.Format();
    // Looked up afresh: world.controller is the one built by the helper, not the one that came
    // from the file.
    auto* controller = world.engine->FindComponent<AnimationController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetAnimationSet()->AssetName(), "EventAt08.json");
    // The file asks for real time: halving the time scale does not delay the event at 0.8 s.
    world.engine->GetTime().SetTimeScale(0.5f);
    // One real second, but half a second of scaled time. A controller on scaled time would not
    // reach the event at all.
    world.Frames(60, 1.0 / 60);
    const auto& notes = controller->Object().GetComponent<Recorder>()->notes;
    EXPECT_EQ(notes, (std::vector<Recorder::Note>{{48, "0.8"}}));
}

TEST(AnimationController, ALoopingClipFiresEachEventOncePerPassAtTheStartAndEndToo) {
    Animated world;
    world.Play("LoopHalf.json");
    // 170 frames: 2.83 s, five whole passes of 0.5 s and most of the sixth.
    world.Frames(170, 1.0 / 60);
    std::vector<std::string> expected;
    // The sixth pass runs from 2.5 s to 3.0 s, so its end is still ahead when the frames stop at
    // 2.83 s.
    for (int pass = 0; pass < 6; ++pass) {
        expected.insert(expected.end(), {"start", "mid"});
        if (pass < 5) {
            expected.push_back("end");
        }
    }
    EXPECT_EQ(world.recorder->Texts(), expected);
    // Each pass starts in the frame that reaches its start: 0.5 s is frame 30.
    EXPECT_EQ(world.recorder->notes[0].frame, 1u);
    // The end of one pass and the start of the next fall on the same moment and both fire in that
    // frame, the end first.
    EXPECT_EQ(world.recorder->notes[2], (Recorder::Note{30, "end"}));
    EXPECT_EQ(world.recorder->notes[3], (Recorder::Note{30, "start"}));
}

TEST(AnimationController, AFrameLongerThanTheClipFiresEveryPassItCoversInOrder) {
    Animated world;
    world.Play("LoopShort.json");
    world.Frames(1, 0.25);
    // [0, 0.25] covers two whole passes of 0.1 s and the first event of the third.
    EXPECT_EQ(world.recorder->Texts(), (std::vector<std::string>{"a", "b", "c", "a", "b", "c", "a"}));
    // Four frames make exactly one second, ten passes. The list stops at the tenth "c": the start
    // of an eleventh pass is not yet expected.
    world.Frames(3, 0.25);
    std::vector<std::string> expected;
    for (int pass = 0; pass < 10; ++pass) {
        expected.insert(expected.end(), {"a", "b", "c"});
    }
    EXPECT_EQ(world.recorder->Texts(), expected);
    // The normalized time counts on through the passes of a loop and does not wrap at 1: 1.0 s /
    // 0.1 s = 10.
    EXPECT_THAT(world.controller->NormalizedTime(), testing::FloatNear(10.0f, 1e-4f));
}

TEST(AnimationController, ATriggerFiresExactlyOneTransitionAndIsConsumed) {
    Animated world;
    world.Play("Transitions.json");
    world.Frames(1, 1.0 / 60);
    world.controller->SetTrigger("Go");
    EXPECT_TRUE(world.controller->IsTriggerSet("Go"));
    // More frames than one transition needs, so that a trigger left set would carry the controller
    // on to C.
    world.Frames(5, 1.0 / 60);
    // A -> B takes the trigger; B -> C would take it too, but it is spent.
    EXPECT_EQ(world.controller->CurrentState(), "B");
    EXPECT_FALSE(world.controller->IsTriggerSet("Go"));

    // Set and withdrawn before a frame runs, so no update ever sees the trigger.
    world.controller->SetTrigger("Go");
    world.controller->ResetTrigger("Go");
    world.Frames(5, 1.0 / 60);
    EXPECT_EQ(world.controller->CurrentState(), "B");

    world.controller->SetTrigger("Go");
    world.Frames(1, 1.0 / 60);
    EXPECT_EQ(world.controller->CurrentState(), "C");
    // No transition of C tests "Go": the trigger waits.
    world.controller->SetTrigger("Go");
    world.Frames(3, 1.0 / 60);
    EXPECT_EQ(world.controller->CurrentState(), "C");
    EXPECT_TRUE(world.controller->IsTriggerSet("Go"));
}

TEST(AnimationController, ConditionsOnBoolsFloatsAndFromAnyState) {
    Animated world;
    world.Play("Transitions.json");
    // Each transition uses up its trigger, so getting from A over B to C takes two of them, with a
    // frame after each.
    world.controller->SetTrigger("Go");
    world.Frames(1, 1.0 / 60);
    world.controller->SetTrigger("Go");
    world.Frames(1, 1.0 / 60);
    ASSERT_EQ(world.controller->CurrentState(), "C");

    // The value is a truth value for Aim and a number for Speed; for Hide it is ignored, as that
    // one is a trigger.
    struct Step {
        const char* parameter;
        float value;
        const char* state;
    };
    // The steps build on each other, each starting in the state the last one left. Both speed
    // limits are strict: 2 does not yet lead to Fast and 1 does not yet lead back, so between them
    // the state depends on where it came from.
    const Step steps[] = {{"Aim", 1, "Aiming"},    {"Aim", 0, "C"},      {"Speed", 2, "C"},
                          {"Speed", 2.5f, "Fast"}, {"Speed", 1, "Fast"}, {"Speed", 0.9f, "C"},
                          {"Hide", 0, "Hidden"}};
    for (const Step& step : steps) {
        const std::string name = step.parameter;
        if (name == "Aim") {
            world.controller->SetBool(name, step.value != 0.0f);
        } else if (name == "Speed") {
            world.controller->SetFloat(name, step.value);
        } else {
            world.controller->SetTrigger(name);
        }
        world.Frames(2, 1.0 / 60);
        EXPECT_EQ(world.controller->CurrentState(), step.state) << name << " = " << step.value;
    }
    // The any-state transition does not re-enter the state that plays.
    world.controller->SetTrigger("Hide");
    world.Frames(30, 1.0 / 60);
    // Two frames from the step that entered Hidden and thirty since make 32. Entering it again
    // would have reset the time to about half a second.
    EXPECT_THAT(world.controller->StateTime(), testing::FloatNear(32.0f / 60.0f, 1e-4f));
}

TEST(AnimationController, AnExitTimeTransitionWaitsForTheClip) {
    Animated world;
    world.Play("ExitTime.json");
    // Ten frames of 0.1 s bring the clip exactly to its end. Transitions are tested before the
    // time advances, so this last frame still belongs to the intro.
    world.Frames(10, 0.1);
    // The intro's second has just been played: the transition is taken at the next update.
    EXPECT_EQ(world.controller->CurrentState(), "Intro");
    EXPECT_THAT(world.controller->NormalizedTime(), testing::FloatNear(1.0f, 1e-5f));
    world.Frames(1, 0.1);
    EXPECT_EQ(world.controller->CurrentState(), "Idle");
    // The frame that takes the transition also advances the new state, which therefore stands at
    // 0.1 s and not at zero.
    EXPECT_THAT(world.controller->StateTime(), testing::FloatNear(0.1f, 1e-5f));

    // The condition holds at once, the exit time at half a pass.
    world.controller->SetBool("Ready", true);
    // Idle goes from 0.1 s to 0.5 s, half a pass, and still plays. The update of the next frame
    // finds the exit time reached.
    world.Frames(4, 0.1);
    EXPECT_EQ(world.controller->CurrentState(), "Idle");
    world.Frames(1, 0.1);
    EXPECT_EQ(world.controller->CurrentState(), "Shoot");
}

TEST(AnimationController, SwappingTheSetMidClipFiresNoneOfTheOldClipsLaterEvents) {
    struct SwapCase {
        const char* name;
        // In the second case the frame from 0.25 s to 0.5 s holds both the swap at 0.3 s and the
        // old event at 0.35 s, which must then be dropped. Swapped by code at 0.5 s, the old event
        // has already fired.
        bool byEvent;  // the clip's own event at 0.3 s swaps, inside a long frame; else code swaps at 0.5 s
        double frameDelta;
        std::vector<std::string> expected;
    };
    const SwapCase cases[] = {
        {"by code between frames", false, 1.0 / 60, {"old 0.2", "old 0.35", "new 0"}},
        {"by an event inside a frame", true, 0.25, {"old 0.2", "new 0"}},
    };
    for (const SwapCase& c : cases) {
        Animated world;
        world.Play("SwapOld.json");
        const auto newSet = world.Load("SwapNew.json");
        if (c.byEvent) {
            world.recorder->swapTo = newSet;
        }
        // Both are set on the old set, to see below which of them the new one takes over.
        world.controller->SetFloat("Speed", 0.5f);
        world.controller->SetBool("Aim", true);
        // The added half rounds to the nearest whole number, as the cast cuts off: 30.5 becomes 30
        // frames and 2.5 becomes 2. Without it a quotient just under 30 would lose a frame.
        world.Frames(static_cast<int>(0.5 / c.frameDelta + 0.5), c.frameDelta);
        if (!c.byEvent) {
            world.controller->SetAnimationSet(newSet);
        }
        // Read before another frame runs in the case swapped by code: the new set's first state is
        // current at once.
        EXPECT_EQ(world.controller->CurrentState(), "New") << c.name;
        world.Frames(static_cast<int>(1.0 / c.frameDelta), c.frameDelta);
        EXPECT_EQ(world.recorder->Texts(), c.expected) << c.name;

        // Same name and type keeps its value; the others take the new set's defaults.
        EXPECT_EQ(world.controller->GetFloat("Speed"), 0.5f) << c.name;
        // Aim was a bool in the old set and is a trigger in the new one, so the true value must
        // not come across as a set trigger.
        EXPECT_FALSE(world.controller->IsTriggerSet("Aim")) << c.name;
        EXPECT_TRUE(world.controller->GetBool("Fresh")) << c.name;
    }
}

TEST(AnimationController, SettingTheSetThatPlaysRestartsItWithItsParameters) {
    Animated world;
    world.Play("Transitions.json");
    world.controller->SetBool("Aim", true);
    world.controller->SetTrigger("Go");
    world.Frames(10, 0.1);
    ASSERT_EQ(world.controller->CurrentState(), "B");
    // Handing over the very same set is not skipped as unchanged: the state goes back to A at time
    // zero, while the parameters stay.
    world.controller->SetAnimationSet(world.controller->GetAnimationSet());
    EXPECT_EQ(world.controller->CurrentState(), "A");
    EXPECT_EQ(world.controller->StateTime(), 0.0f);
    EXPECT_TRUE(world.controller->GetBool("Aim"));
}

TEST(AnimationController, ADisabledControllerFiresNothingAndWritesNothing) {
    Animated world;
    platform::SceneObject& hand = world.Child("Hand", world.Child("Arm", *world.rig));
    world.Child("Panel", *world.rig).AddComponent<TintedPanel>();
    world.Child("Flash", *world.rig);
    world.Play("Tracks.json");
    // A position the clip does not write, so finding it unchanged proves that nothing was written
    // and finding it changed proves the opposite.
    const Vec3 marker{9.0f, 9.0f, 9.0f};
    hand.GetTransform().SetLocalPosition(marker);

    world.controller->SetEnabled(false);
    world.Frames(30, 1.0 / 60);
    EXPECT_TRUE(world.recorder->notes.empty());
    EXPECT_EQ(hand.GetTransform().LocalPosition(), marker);
    EXPECT_EQ(world.controller->StateTime(), 0.0f);

    // Enabled again, it goes on from where it stood: the event at 0.1 s comes 6 frames later.
    world.controller->SetEnabled(true);
    // Six sixtieths are 0.1 s of clip time. The engine counted the 30 disabled frames as well,
    // hence frame 36 in the note.
    world.Frames(6, 1.0 / 60);
    EXPECT_EQ(world.recorder->notes, (std::vector<Recorder::Note>{{36, "0.1"}}));
    EXPECT_NE(hand.GetTransform().LocalPosition(), marker);

    // Switched off by deactivating the object: the same.
    const Vec3 posed = hand.GetTransform().LocalPosition();
    world.rig->SetActive(false);
    world.Frames(30, 1.0 / 60);
    EXPECT_EQ(hand.GetTransform().LocalPosition(), posed);
    // Still the 0.1 s reached before the object was deactivated; the 30 frames since then added
    // nothing.
    EXPECT_THAT(world.controller->StateTime(), testing::FloatNear(0.1f, 1e-5f));
}

TEST(AnimationController, TracksPoseDescendantsAndColorTargetsEveryFrame) {
    Animated world;
    platform::SceneObject& arm = world.Child("Arm", *world.rig);
    platform::SceneObject& hand = world.Child("Hand", arm);
    TintedPanel& panel = world.Child("Panel", *world.rig).AddComponent<TintedPanel>();
    platform::SceneObject& flash = world.Child("Flash", *world.rig);
    world.Play("Tracks.json");

    // The two steps enclose the switch: the object is still active at 0.4 s and is off at 0.5 s.
    world.Frames(4, 0.1);  // 0.4 s
    EXPECT_TRUE(flash.ActiveSelf());
    world.Frames(1, 0.1);  // 0.5 s
    EXPECT_FALSE(flash.ActiveSelf());

    const float eps = 1e-4f;
    EXPECT_NEAR(hand.GetTransform().LocalPosition().x, 1.0f, eps);
    EXPECT_NEAR(hand.GetTransform().LocalPosition().z, -2.0f, eps);
    // Rotations are compared by the angle between them, since a quaternion and its negative
    // describe the same turn although their components differ.
    EXPECT_NEAR(platform::math::Angle(arm.GetTransform().LocalRotation(),
                                      platform::math::AngleAxis(45.0f, {0, 1, 0})),
                0.0f, 0.01f);
    EXPECT_NEAR(arm.GetTransform().LocalScale().x, 1.0f, eps);
    const Color color = panel.GetColor();
    EXPECT_NEAR(color.a, 0.5f, eps);
    EXPECT_NEAR(color.r, 0.5f, eps);
    EXPECT_NEAR(color.b, 0.5f, eps);

    // Held still, the clip writes its pose again every frame over whatever moved it since.
    world.controller->SetFloat("Speed", 0.0f);
    hand.GetTransform().SetLocalPosition({5.0f, 5.0f, 5.0f});
    world.Frames(1, 0.1);
    // Changed one still frame later than the hand, so that a controller that stops writing once
    // the time no longer moves would be caught.
    arm.GetTransform().SetLocalRotation(platform::math::AngleAxis(-30.0f, {1, 0, 0}));
    Color faded = panel.GetColor();
    faded.a = 0.9f;
    panel.SetColor(faded);
    world.Frames(1, 0.1);
    EXPECT_NEAR(hand.GetTransform().LocalPosition().x, 1.0f, eps);
    EXPECT_NEAR(platform::math::Angle(arm.GetTransform().LocalRotation(),
                                      platform::math::AngleAxis(45.0f, {0, 1, 0})),
                0.0f, 0.01f);
    EXPECT_NEAR(panel.GetColor().a, 0.5f, eps);

    // A non-looping clip holds its last pose.
    world.controller->SetFloat("Speed", 1.0f);
    // Another second takes the time to 1.5 s, where the values expected are those of the clip's
    // end.
    world.Frames(10, 0.1);
    EXPECT_NEAR(hand.GetTransform().LocalPosition().x, 2.0f, eps);
    EXPECT_NEAR(arm.GetTransform().LocalScale().y, 3.0f, eps);
    EXPECT_NEAR(panel.GetColor().a, 0.0f, eps);
}

// A clip standing still at one time is sampled once; a set taken on at that same state and time
// shows its own pose, not the one sampled from the set before.
TEST(AnimationController, ASetTakenOnWhileTheClipStandsStillShowsItsOwnPose) {
    Animated world;
    platform::SceneObject& hand = world.Child("Hand", *world.rig);
    world.Play("StillLeft.json");
    world.Frames(3, 0.1);
    // The clip must really stand at zero here; otherwise the new set would be sampled at another
    // time and the test would show nothing.
    ASSERT_EQ(world.controller->StateTime(), 0.0f);
    EXPECT_EQ(hand.GetTransform().LocalPosition(), Vec3(-1.0f, 0.0f, 0.0f));

    world.controller->SetAnimationSet(world.Load("StillRight.json"));
    world.Frames(1, 0.1);

    EXPECT_EQ(hand.GetTransform().LocalPosition(), Vec3(1.0f, 0.0f, 0.0f));
}

TEST(AnimationController, EventArgumentsReachTheMethodsWithTheirKinds) {
    Animated world;
    world.Play("Arguments.json");
    // Taken as a starting point, so that messages logged while the engine was set up do not
    // disturb the count.
    const std::size_t errorsBefore = world.engine->GetLog().ErrorCount();
    world.Frames(1, 0.2);
    EXPECT_EQ(world.recorder->Texts(), (std::vector<std::string>{"int 3", "float 0.250000", "text"}));
    // An event that no component of the object takes is an authoring fault, and is logged.
    EXPECT_EQ(world.engine->GetLog().ErrorCount(), errorsBefore + 1);
    EXPECT_NE(world.engine->GetLog().Recent().back().text.find("'Nobody'"), std::string::npos);
}

// The "anim" records of a trace, as "object param [value]".
std::vector<std::string> AnimRecords(const std::string& trace) {
    std::vector<std::string> records;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        // The trace holds one JSON object per line; a line that is not JSON throws and fails the
        // test.
        const auto record = nlohmann::json::parse(line);
        if (record["kind"] == "anim") {
            // A trigger's record carries no value and gives "Rig Go"; a bool gives "Rig Aim true".
            records.push_back(record["object"].get<std::string>() + " " + record["param"].get<std::string>() +
                              (record.contains("value") ? " " + record["value"].dump() : ""));
        }
    }
    return records;
}

TEST(AnimationController, ParameterChangesAreTracedAndUnknownNamesLogged) {
    std::ostringstream trace;
    Animated world(&trace);
    world.Play("Transitions.json");
    const std::size_t errorsBefore = world.engine->GetLog().ErrorCount();
    world.controller->SetTrigger("Go");
    world.controller->SetBool("Aim", true);
    // Setting the value it already has leaves no second record in the trace.
    world.controller->SetBool("Aim", true);
    world.controller->SetFloat("Speed", 1.5f);
    // These two calls account for the two errors: one name the set does not have, and one bool
    // addressed as a float. The second leaves Aim true and neither is traced.
    world.controller->SetBool("Missing", true);
    world.controller->SetFloat("Aim", 2.0f);
    // Brings buffered records into the stream before its text is read.
    world.engine->GetTrace().Flush();

    EXPECT_EQ(AnimRecords(trace.str()),
              (std::vector<std::string>{"Rig Go", "Rig Aim true", "Rig Speed 1.5"}));
    EXPECT_TRUE(world.controller->GetBool("Aim"));
    EXPECT_EQ(world.engine->GetLog().ErrorCount(), errorsBefore + 2);
}

TEST(AnimationController, WithoutASetParametersAreHeldAndASetTakenOnLaterKeepsThem) {
    std::ostringstream trace;
    Animated world(&trace);
    const std::size_t errorsBefore = world.engine->GetLog().ErrorCount();
    world.controller->SetFloat("Speed", 2.5f);
    // The rule for repeated values holds without a set as well: one record for both calls.
    world.controller->SetFloat("Speed", 2.5f);
    world.controller->SetTrigger("Go");
    world.controller->SetBool("Speed", true);  // the first use made it a float
    // Without a set there is no transition to take the trigger, so it must survive this frame for
    // the move to B below.
    world.Frames(1, 0.1);
    EXPECT_EQ(world.controller->GetFloat("Speed"), 2.5f);
    EXPECT_EQ(world.engine->GetLog().ErrorCount(), errorsBefore + 1);

    world.Play("Transitions.json");
    // Kept because the set declares Speed as a float too, the type that the first use gave it.
    EXPECT_EQ(world.controller->GetFloat("Speed"), 2.5f);
    world.Frames(1, 0.1);
    EXPECT_EQ(world.controller->CurrentState(), "B");
    world.engine->GetTrace().Flush();
    // Taking on the held values is no change of a parameter and adds no records; the refused bool
    // left none either.
    EXPECT_EQ(AnimRecords(trace.str()), (std::vector<std::string>{"Rig Speed 2.5", "Rig Go"}));
}

// An engine playing Blend.json on "Rig/Arm" (moved, turned and scaled) and "Rig/Flash" (switched).
class Blending : public ::testing::Test {
protected:
    // The children exist before the set is played, and one frame is run so that Low's pose is on
    // the arm when a test starts.
    Blending()
        : arm(world.Child("Arm", *world.rig)), flash(world.Child("Flash", *world.rig)) {
        world.Play("Blend.json");
        world.Frames(1, 0.1);
    }

    // The arm's pose `fraction` of the way from Low's pose to High's.
    void ExpectArmAt(float fraction) const {
        const float eps = 1e-4f;
        // The pose is linear in the fraction: halfway the height is 2, the scale 2 and the turn 45
        // degrees.
        EXPECT_NEAR(arm.GetTransform().LocalPosition().y, 4.0f * fraction, eps);
        EXPECT_NEAR(arm.GetTransform().LocalScale().x, 1.0f + 2.0f * fraction, eps);
        EXPECT_NEAR(platform::math::Angle(arm.GetTransform().LocalRotation(),
                                          platform::math::AngleAxis(90.0f * fraction, {0, 1, 0})),
                    0.0f, 0.05f);
    }

    // Has to stay ahead of the two references, which are initialised from it in the order of
    // declaration.
    Animated world;
    platform::SceneObject& arm;
    platform::SceneObject& flash;
};

TEST_F(Blending, ATransitionFadesFromTheHeldPoseIntoTheNewStateOverItsDuration) {
    ExpectArmAt(0.0f);
    world.controller->SetTrigger("Go");
    // A 0.4 s fade in frames of 0.1 s: a quarter of the way each frame, the first frame counting.
    for (const float fraction : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
        world.Frames(1, 0.1);
        SCOPED_TRACE(fraction);
        // The new state is current from the first frame of the fade, not from its end. The
        // repeated last fraction shows that the pose then holds.
        EXPECT_EQ(world.controller->CurrentState(), "High");
        ExpectArmAt(fraction);
        EXPECT_FALSE(flash.ActiveSelf()) << "a switch never fades";
    }
}

TEST_F(Blending, WithoutADurationTheNewStatesPoseShowsAtOnce) {
    world.controller->SetTrigger("Snap");
    // A single frame is enough, where the fade of the other transition would stand at a quarter.
    world.Frames(1, 0.1);
    EXPECT_EQ(world.controller->CurrentState(), "Snapped");
    ExpectArmAt(1.0f);
}

TEST_F(Blending, ATransitionDuringAFadeStartsFromThePoseItReached) {
    world.controller->SetTrigger("Go");
    // Stops the first fade at half its length, so the arm is at height 2 and turned by 45 degrees
    // when the way back begins.
    world.Frames(2, 0.1);
    ExpectArmAt(0.5f);
    world.controller->SetTrigger("Back");
    world.Frames(1, 0.1);
    EXPECT_EQ(world.controller->CurrentState(), "Low");
    // A quarter of the way from the half-raised arm back down, not a jump to either state's pose.
    const float eps = 1e-4f;
    // A quarter of the way from 2 down to 0 leaves 2 * 0.75 = 1.5, and in the same way 45 * 0.75 =
    // 33.75 degrees.
    EXPECT_NEAR(arm.GetTransform().LocalPosition().y, 1.5f, eps);
    EXPECT_NEAR(platform::math::Angle(arm.GetTransform().LocalRotation(),
                                      platform::math::AngleAxis(33.75f, {0, 1, 0})),
                0.0f, 0.05f);
    // Three more quarters complete the second fade, which takes its full 0.4 s although it began
    // halfway up.
    world.Frames(3, 0.1);
    ExpectArmAt(0.0f);
}

}  // namespace
