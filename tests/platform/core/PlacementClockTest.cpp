/*
 * Checks that each listed way of changing an object's placement advances the engine's placement
 * clock, and that reading a transform does not. Every case runs the same test on a small
 * hierarchy: it notes the clock, reads the transform in several ways, applies one change and
 * compares again. A new way of moving an object needs its own entry in the table to be covered.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/CaseName.h"
#include "support/TestEngine.h"

namespace {

using platform::Transform;
using platform::Vec3;

struct Placement {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; whatever they
    // need arrives as the two transforms.
    void (*change)(Transform& moved, Transform& other);
};

class EveryPlacement : public ::testing::TestWithParam<Placement> {};

// The physics world skips re-reading its bodies while the clock stands still, so a way of moving an
// object that did not advance it would leave bodies behind their objects.
TEST_P(EveryPlacement, AdvancesTheClockWhileReadingsLeaveItAsItIs) {
    testing_support::TestEngine test;
    Transform& parent = test.Create("Parent").GetTransform();
    Transform& moved = test.Create("Moved", &parent.Object()).GetTransform();
    Transform& other = test.Create("Other").GetTransform();
    // Turns the parent so that local and world values of moved differ. It has to happen before the
    // clock is first noted, since it is a change itself.
    parent.SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    platform::PlacementClock& clock = test.engine->Placements();

    const auto before = clock.Changes();
    // Only the act of reading matters here, so the results are thrown away.
    static_cast<void>(moved.Position());
    static_cast<void>(moved.Rotation());
    static_cast<void>(moved.LossyScale());
    static_cast<void>(moved.LocalToWorld());
    static_cast<void>(moved.InverseTransformPoint(Vec3(1.0f)));
    EXPECT_EQ(clock.Changes(), before) << "reading moves nothing";

    GetParam().change(moved, other);
    // Asks for more, not for exactly one more, so a change may advance the clock several times.
    EXPECT_GT(clock.Changes(), before);
}

// Each entry makes one call on moved, which starts as a child of Parent, so Unparented really
// detaches it. The layer entry shifts nothing in space but still has to advance the clock.
INSTANTIATE_TEST_SUITE_P(
    Ways, EveryPlacement,
    ::testing::Values(
        Placement{"LocalPosition", [](Transform& t, Transform&) { t.SetLocalPosition(Vec3(1.0f)); }},
        Placement{"LocalRotation",
                  [](Transform& t, Transform&) { t.SetLocalRotation(platform::math::FromEuler({0, 5, 0})); }},
        Placement{"LocalScale", [](Transform& t, Transform&) { t.SetLocalScale(Vec3(2.0f)); }},
        Placement{"LocalEulerAngles", [](Transform& t, Transform&) { t.SetLocalEulerAngles({5, 0, 0}); }},
        Placement{"Position", [](Transform& t, Transform&) { t.SetPosition(Vec3(1.0f)); }},
        Placement{"Rotation",
                  [](Transform& t, Transform&) { t.SetRotation(platform::math::FromEuler({0, 0, 5})); }},
        Placement{"EulerAngles", [](Transform& t, Transform&) { t.SetEulerAngles({0, 5, 0}); }},
        Placement{"TranslateSelf", [](Transform& t, Transform&) { t.Translate(Vec3(1.0f)); }},
        Placement{"TranslateWorld",
                  [](Transform& t, Transform&) { t.Translate(Vec3(1.0f), platform::Space::World); }},
        Placement{"RotateSelf", [](Transform& t, Transform&) { t.Rotate({0, 5, 0}); }},
        Placement{"RotateWorld", [](Transform& t, Transform&) { t.Rotate({0, 5, 0}, platform::Space::World); }},
        Placement{"LookAt", [](Transform& t, Transform&) { t.LookAt({3, 0, 3}); }},
        Placement{"ParentKeepingPose", [](Transform& t, Transform& o) { t.SetParent(&o); }},
        Placement{"ParentKeepingLocals", [](Transform& t, Transform& o) { t.SetParent(&o, false); }},
        Placement{"Unparented", [](Transform& t, Transform&) { t.SetParent(nullptr); }},
        Placement{"Layer", [](Transform& t, Transform&) { t.Object().SetLayer(4); }}),
    testing_support::CaseName());

}  // namespace
