/*
 * Sets off explosions of one fixed radius and impulse in small scenes and reads the bodies
 * straight after the call, without running a frame in between. The humanoid scene covers
 * characters: who dies, how often, and whether the bones are already free to be pushed. The single
 * cubes cover loose bodies, where tag and layer decide whether and how the push lands, and the
 * edge of the radius. The scene texts are joined from fragments, and the shared ones begin with a
 * comma, so they must follow another object.
 */
#include <gtest/gtest.h>

#include <string>

#include <glm/geometric.hpp>

#include "physics/Explosion.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/RigidBody.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/HumanoidScene.h"

namespace {

using platform::Vec3;

// A blast of the given radius and impulse, with an effect to play.
const char* const Blast = R"(,
    {"name": "Blast", "id": "blast", "components": [
        {"type": "Explosion", "_effect": "#blast:ParticleEffect"},
        {"type": "ParticleEffect", "_playOnAwake": false, "_loop": false, "_duration": 0.05, "_rateOverTime": 200}]})";

// A second character, beyond the blast's reach.
const char* const Bystander = R"(,
    {"name": "Bystander", "id": "bystander", "position": [6, 0, 0],
     "components": [{"type": "HumanoidDummy", "_ragdoll": "#bystander/Body:RagdollController"}],
     "children": [{"template": "templates/Humanoid.json", "name": "Body"}]})";

constexpr float Radius = 3.0f;  // world units
constexpr float Force = 30.0f;  // newton seconds at the centre

TEST(Explosion, EachLivingCharacterInTheRadiusDiesOnceBeforeItsBonesArePushedAway) {
    testing_support::HumanoidScene humanoid(std::string(Blast) + Bystander);
    auto& bystander = *humanoid.scene->Find("Bystander")->GetComponent<testing_support::HumanoidDummy>();
    // The component sits on an object authored without a position; the call itself brings it to
    // the centre, which is checked below.
    auto& blast = *humanoid.scene->Find("Blast")->GetComponent<game::Explosion>();
    const Vec3 centre{0.0f, 1.0f, -1.0f};

    blast.Explode(Radius, Force, centre);

    EXPECT_EQ(humanoid.character->deaths, 1) << "one death for the many colliders of one body";
    // Standing at x = 6, this character is twice the radius away along x alone.
    EXPECT_EQ(bystander.deaths, 0);
    EXPECT_EQ(blast.GetTransform().Position(), centre);
    EXPECT_TRUE(humanoid.scene->Find("Blast")->GetComponent<platform::ParticleEffect>()->IsEmitting());
    // Each bone's push landed on a dynamic body: every one of them flies away from the blast at once.
    for (const char* bone : {"Pelvis", "Pelvis/Spine", "Pelvis/Spine/Chest", "Pelvis/Spine/Chest/Head"}) {
        const platform::RigidBody& body = humanoid.Body(bone);
        // A kinematic body takes no impulse, so death has to switch the ragdoll on before the push
        // is given.
        EXPECT_FALSE(body.IsKinematic()) << bone;
        const Vec3 away = body.Position() - centre;
        // The dot product with the unit vector away from the centre is the outward part of the
        // velocity; sideways motion does not count towards it.
        EXPECT_GT(glm::dot(body.Velocity(), glm::normalize(away)), 1.0f) << bone;
    }
    blast.Explode(Radius, Force, centre);
    EXPECT_EQ(humanoid.character->deaths, 1) << "a dead character is not killed again";
}

struct BodyCase {
    const char* name;
    const char* tag;
    int layer;
    // Whether the blast moves the body at all; the two flags after it tell the manner of the push.
    bool thrown;
    bool spun;    // turning after the blast: a flat push goes through the centre, a lifting one tips it
    bool lifted;  // the push has an upward part although the body sits level with the blast
};

void PrintTo(const BodyCase& body, std::ostream* out) {
    *out << body.name;
}

class ExplosionBody : public ::testing::TestWithParam<BodyCase> {};

// A weightless cube 1.5 units beside the blast, level with it.
TEST_P(ExplosionBody, PiecesOnTheUntouchedLayerAreThrownOnlyWhenTaggedAndSpun) {
    testing_support::GameTestEngine world;
    // Tag and layer are spliced into the JSON text, so the same cube is loaded for each case with
    // just these two changed.
    platform::Scene& scene = world.LoadObjects(std::string(R"(
        {"name": "Cube", "tag": ")") + GetParam().tag +
                                               R"(", "layer": )" + std::to_string(GetParam().layer) +
                                               R"(, "position": [1.5, 1, 0], "components": [
            {"type": "RigidBody", "_mass": 2, "_useGravity": false, "_maxAngularVelocity": 50},
            {"type": "BoxCollider", "_size": [0.3, 0.3, 0.3]}]})" +
                                               Blast);
    const platform::RigidBody& cube = *scene.Find("Cube")->GetComponent<platform::RigidBody>();

    scene.Find("Blast")->GetComponent<game::Explosion>()->Explode(Radius, Force, {0.0f, 1.0f, 0.0f});

    // Comparing the outcome with the flag tests both directions: a cube that should stay fails
    // when it moves, and the reverse.
    EXPECT_EQ(cube.Velocity().x > 1.0f, GetParam().thrown) << "outward, along +x";
    EXPECT_EQ(glm::length(cube.AngularVelocity()) > 0.1f, GetParam().spun);
    EXPECT_EQ(cube.Velocity().y > 0.1f, GetParam().lifted);
    // The thresholds above would let a faint push through, so a cube left alone must have a
    // velocity of exactly zero.
    if (!GetParam().thrown) {
        EXPECT_EQ(cube.Velocity(), Vec3(0.0f));
    }
}

// Tag and layer are crossed. The layer holds back just the untagged cube, while the tag decides
// between a flat push and a lifting one on the layers tried.
INSTANTIATE_TEST_SUITE_P(
    Explosion, ExplosionBody,
    ::testing::Values(BodyCase{"ShatterOnLayer17IsThrownFlatAndSpun", "Shatter", 17, true, true, false},
                      BodyCase{"UntaggedOnLayer17Stays", "", 17, false, false, false},
                      BodyCase{"UntaggedElsewhereIsThrownLiftedAndTipped", "", 0, true, true, true},
                      BodyCase{"ShatterElsewhereIsThrownFlatAndSpun", "Shatter", 3, true, true, false}),
    testing_support::CaseName());

// The cube's centre is at 3.3 and its half width is 0.2, so its near face lies at 3.1, a tenth
// beyond the radius of 3.
TEST(Explosion, ABodyJustBeyondTheRadiusIsLeftAlone) {
    testing_support::GameTestEngine world;
    platform::Scene& scene = world.LoadObjects(std::string(R"(
        {"name": "Far", "position": [3.3, 1, 0], "components": [
            {"type": "RigidBody", "_useGravity": false}, {"type": "BoxCollider", "_size": [0.4, 0.4, 0.4]}]})") +
                                               Blast);
    scene.Find("Blast")->GetComponent<game::Explosion>()->Explode(Radius, Force, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(scene.Find("Far")->GetComponent<platform::RigidBody>()->Velocity(), Vec3(0.0f));
}

}  // namespace
