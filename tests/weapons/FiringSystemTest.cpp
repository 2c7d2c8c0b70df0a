/*
 * Fires each kind of gun and checks what leaves it: bullets and knives are rigid bodies taken from
 * pools, pellets are particles of an effect. A test loads its scene, fires directly or by key, and
 * then reads the pool or the effect, running frames where motion or contacts matter. Pools take up
 * switched-off projectiles again, so tests switch them off between shots to check reuse.
 */
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/EventsManager.h"
#include "platform/core/Keyboard.h"
#include "platform/engine/Engine.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "support/GameTestEngine.h"
#include "support/VectorExpectations.h"
#include "weapons/BulletFiring.h"
#include "weapons/BulletPool.h"
#include "weapons/KnifeFiring.h"
#include "weapons/KnifePool.h"
#include "weapons/ParticleFiring.h"

namespace {

// The hub and the bullet and knife pools, empty; a muzzle turned 30 degrees to the right and
// tilted 10 down; a gun of three bullets with the default spread, a single-bullet gun, a knife
// thrower, a pellet gun from the shipped pellet template, and a D-key test rig on the
// single-bullet gun.
constexpr const char* ArmouryScene = R"(
    {"name": "Events", "components": [{"type": "EventsManager"}]},
    {"name": "Bullets", "components": [{"type": "BulletPool", "_prefab": "templates/Bullet.json"}]},
    {"name": "Knives", "components": [{"type": "KnifePool", "_prefab": "templates/Knife.json"}]},
    {"id": "muzzle", "name": "Muzzle", "position": [0, 1, 0], "rotation": [10, 30, 0]},
    {"id": "flash", "name": "Flash", "template": "templates/MuzzleFlash.json"},
    {"name": "Shotgun", "components": [{"type": "BulletFiring", "_launcher": "#muzzle", "_bulletCount": 3,
        "_shootEffect": "#flash:ParticleEffect"}]},
    {"id": "pistol", "name": "Pistol", "components": [{"type": "BulletFiring", "_launcher": "#muzzle",
        "_startScale": 1, "_deathScale": 1}]},
    {"name": "Thrower", "components": [{"type": "KnifeFiring", "_launcher": "#muzzle", "_throwForce": 40,
        "_angularForce": 20}]},
    {"id": "pellets", "name": "Pellets", "template": "templates/Pellets.json", "position": [0, 1, 0]},
    {"name": "Pellet Gun", "components": [{"type": "ParticleFiring",
        "_particleSystem": "#pellets:ParticleEffect", "_particlesCount": 8}]},
    {"name": "Rig", "rotation": [0, -45, 0], "components": [{"type": "ShootTest",
        "_fs": "#pistol:BulletFiring"}]})";

class FiringSystemTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    // Null until a scene is loaded. The lookups below go through it, so a test has to load before
    // it uses them.
    platform::Scene* scene = nullptr;

    // `extra` is appended directly to the object list, so it must begin with a comma.
    void Load(const std::string& extra = "") {
        scene = &world.LoadObjects(std::string(ArmouryScene) + extra);
    }
    // Both the object and the component must exist, since neither pointer is checked.
    template <class T>
    T& Get(const char* path) const {
        return *scene->Find(path)->GetComponent<T>();
    }
    // The pool's own list, by reference. It includes switched-off bullets, so its size tells how
    // many were made and not how many are flying.
    const std::vector<game::Projectile*>& Bullets() const {
        return Get<game::BulletPool>("Bullets").Objects();
    }
};

// The signed difference of two angles in degrees, in [-180, 180).
float AngleDelta(float a, float b) {
    // Adding 540, which is 360 + 180, keeps the argument of fmod positive for ordinary angles, as
    // fmod would keep a minus sign. For 1 and 359: 1 - 359 + 540 = 182, less 180 gives 2. The
    // other way round, 898 leaves 178 and gives -2.
    return std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
}

TEST_F(FiringSystemTest, OneBulletFliesExactlyAlongTheDirectionAndDrawsNoRandomNumber) {
    Load();
    const platform::Vec3 direction = glm::normalize(platform::Vec3(0.3f, -0.2f, 1.0f));
    // The number drawn after the shot is compared with the first one after the same seed. They
    // match only if the shot took none from the generator.
    world.engine->GetRandom().Seed(11);
    Get<game::BulletFiring>("Pistol").Fire(direction);
    const float next = world.engine->GetRandom().Value();
    world.engine->GetRandom().Seed(11);
    EXPECT_EQ(next, world.engine->GetRandom().Value());

    ASSERT_EQ(Bullets().size(), 1u);
    const platform::Transform& bullet = Bullets()[0]->GetTransform();
    testing_support::ExpectNear(bullet.Forward(), direction, 1e-5f);
    testing_support::ExpectNear(bullet.Position(), scene->Find("Muzzle")->GetTransform().Position());
    world.Frames(3);
    // Normalised, so only the direction of flight is checked, not the speed. A noticeable pull of
    // gravity within the three frames would break the match.
    testing_support::ExpectNear(platform::math::SafeNormalize(Bullets()[0]->SelfRB()->Velocity()), direction,
                                1e-4f);
}

TEST_F(FiringSystemTest, SeveralBulletsSpreadWithinTheAngleOnEachAxisWithTheCornersCut) {
    Load();
    const platform::Vec3 direction = glm::normalize(platform::Vec3(-0.4f, 0.1f, 1.0f));
    // The aim goes through the same conversion to angles as the bullets do, so each axis can be
    // compared separately.
    const platform::Vec3 aim = platform::math::ToEuler(platform::math::LookRotation(direction));
    float widest = 0.0f;
    for (int shot = 0; shot < 100; ++shot) {
        Get<game::BulletFiring>("Shotgun").Fire(direction);
        for (const game::Projectile* bullet : Bullets()) {
            const platform::Vec3 euler = platform::math::ToEuler(bullet->GetTransform().Rotation());
            // A fraction of the 5 degree spread: 2.5 degrees off gives 0.5.
            const float pitch = std::abs(AngleDelta(euler.x, aim.x)) / 5.0f;
            const float yaw = std::abs(AngleDelta(euler.y, aim.y)) / 5.0f;
            EXPECT_LE(pitch, 1.0f + 1e-3f);
            EXPECT_LE(yaw, 1.0f + 1e-3f);
            // Cuts the corners of the square: each axis alone may reach 1, but not both at once. A
            // full pitch of 1 leaves at most 0.44 for yaw, and equal parts end at 0.72 each.
            EXPECT_LE(pitch + yaw, 1.44f + 1e-3f);
            EXPECT_NEAR(AngleDelta(euler.z, aim.z), 0.0f, 1e-2f);
            widest = std::max(widest, std::max(pitch, yaw));
        }
        // Each shot's three bullets are free again for the next one.
        for (game::Projectile* bullet : Bullets()) {
            bullet->Object().SetActive(false);
        }
    }
    // After 100 shots there are still only three bullets, so the pool reused them and did not grow
    // to 300.
    EXPECT_EQ(Bullets().size(), 3u);
    // The limits above would also pass with no spread at all. This asks that at least one of the
    // 300 bullets strays by more than 4.5 degrees.
    EXPECT_GT(widest, 0.9f) << "the spread reaches close to the whole angle";
    EXPECT_TRUE(Get<platform::ParticleEffect>("Flash").IsPlaying());
}

TEST_F(FiringSystemTest, AKnifeFliesAlongTheLauncherWhateverDirectionItIsGiven) {
    Load();
    // Straight up is far from the muzzle's direction, so a knife that followed the argument would
    // be noticed.
    Get<game::KnifeFiring>("Thrower").Fire({0.0f, 1.0f, 0.0f});
    const auto& knives = Get<game::KnifePool>("Knives").Objects();
    ASSERT_EQ(knives.size(), 1u);
    const platform::Transform& muzzle = scene->Find("Muzzle")->GetTransform();
    const platform::Quat thrown = knives[0]->GetTransform().Rotation();
    // A quaternion and its negative describe the same rotation, so a dot product of -1 is as good
    // a match as 1.
    EXPECT_NEAR(std::abs(glm::dot(thrown, muzzle.Rotation())), 1.0f, 1e-5f);
    world.Frames(5);
    testing_support::ExpectNear(platform::math::SafeNormalize(knives[0]->SelfRB()->Velocity()),
                                muzzle.Forward(), 1e-3f);
}

// Bullet's broadphase hands every object entering its world a new proxy: their count tells how
// often bodies were built into it.
int ProxiesMade(testing_support::GameTestEngine& world) {
    // The cast is unchecked and holds only as long as the physics world is built on this
    // broadphase type.
    return static_cast<btDbvtBroadphase*>(platform::Physics(*world.engine).NativeWorld().getBroadphase())
        ->m_gid;
}

TEST_F(FiringSystemTest, AReusedProjectileEntersThePhysicsWorldOnceAShotAsASolidDynamicBody) {
    Load();
    // The pistol's bullet, or the thrower's knife, fired along +z.
    const auto fire = [this](bool knife) -> game::Projectile* {
        if (knife) {
            Get<game::KnifeFiring>("Thrower").Fire({0.0f, 0.0f, 1.0f});
            // The first entry is the projectile just fired, because each of these pools never
            // needs more than one here.
            return Get<game::KnifePool>("Knives").Objects()[0];
        }
        Get<game::BulletFiring>("Pistol").Fire({0.0f, 0.0f, 1.0f});
        return Bullets()[0];
    };
    struct Case {
        const char* weapon;
        bool knife;
    };
    const Case cases[] = {{"Pistol", false}, {"Thrower", true}};
    for (const Case& shot : cases) {
        game::Projectile& first = *fire(shot.knife);
        world.Frames(2);
        // Back in its pool, as a strike leaves it.
        first.Object().SetActive(false);
        first.PhysicsActivity(false);
        // Read after the projectile has been put away, so the difference counts only what the
        // second shot adds.
        const int before = ProxiesMade(world);
        game::Projectile& again = *fire(shot.knife);
        EXPECT_EQ(&again, &first) << shot.weapon;
        // Entering the world on activation and again when the body turns dynamic would count two.
        EXPECT_EQ(ProxiesMade(world) - before, 1) << shot.weapon << ": built once, not rebuilt on launch";
        EXPECT_FALSE(again.SelfRB()->IsKinematic()) << shot.weapon;
        world.Frames(3);
        EXPECT_GT(glm::length(again.SelfRB()->Velocity()), 0.0f) << shot.weapon << ": it flies";
    }
}

TEST_F(FiringSystemTest, AShotWithoutAPoolReleasesNothingAndStillFlashes) {
    // Assigned without the usual helper, which would bring the pools along.
    scene = &world.LoadObjects(R"(
        {"name": "Events", "components": [{"type": "EventsManager"}]},
        {"id": "muzzle", "name": "Muzzle"},
        {"id": "flash", "name": "Flash", "template": "templates/MuzzleFlash.json"},
        {"name": "Gun", "components": [{"type": "BulletFiring", "_launcher": "#muzzle",
            "_shootEffect": "#flash:ParticleEffect"}]},
        {"name": "Thrower", "components": [{"type": "KnifeFiring", "_launcher": "#muzzle"}]})");
    Get<game::BulletFiring>("Gun").Fire({0.0f, 0.0f, 1.0f});
    Get<game::KnifeFiring>("Thrower").Fire({0.0f, 0.0f, 1.0f});
    world.Frames(2);
    EXPECT_TRUE(Get<platform::ParticleEffect>("Flash").IsPlaying());
    // The five objects written above. A projectile made without a pool would raise the number.
    EXPECT_EQ(scene->Objects().size(), 5u);
}

TEST_F(FiringSystemTest, TheDKeyFiresTheRigsGunAlongTheRigsForwardAxis) {
    Load();
    // Frames without a key come first, to show that the rig does not fire by itself.
    world.Frames(3);
    EXPECT_TRUE(Bullets().empty());
    world.engine->GetKeyboard().Press(platform::Key::D);
    world.Frames(1);
    ASSERT_EQ(Bullets().size(), 1u);
    EXPECT_TRUE(Bullets()[0]->Object().ActiveSelf());
    // The rig is turned to -45 degrees and the muzzle to 30, so the result shows which of the two
    // axes was used.
    testing_support::ExpectNear(Bullets()[0]->GetTransform().Forward(),
                                scene->Find("Rig")->GetTransform().Forward(), 1e-3f);
}

TEST_F(FiringSystemTest, APelletShotRecordsEveryPelletsLaunchVelocityAlongTheShot) {
    Load();
    const platform::Vec3 direction = glm::normalize(platform::Vec3(1.0f, 0.0f, 1.0f));
    auto& gun = Get<game::ParticleFiring>("Pellet Gun");
    gun.Fire(direction);
    ASSERT_EQ(gun.CurrentParticles().size(), 8u);
    ASSERT_EQ(gun.ParticlesStartVelocities().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        // Exact equality is right here: no frame has run since the shot, so nothing has changed
        // the velocities.
        EXPECT_EQ(gun.ParticlesStartVelocities()[i], gun.CurrentParticles()[i].velocity);
        // The template's cone is 6 degrees around the shot.
        EXPECT_GT(glm::dot(platform::math::SafeNormalize(gun.ParticlesStartVelocities()[i]), direction),
                  std::cos(glm::radians(6.5f)));
    }
}

TEST_F(FiringSystemTest, ARefreshPutsEveryPelletBackOnItsLaunchVelocityWithTwiceItsTimeLeft) {
    Load();
    auto& gun = Get<game::ParticleFiring>("Pellet Gun");
    platform::ParticleEffect& pellets = *gun.PS();
    // Gravity has to bend the pellets. Without it they would still have their launch velocity, and
    // the refresh could not be told from doing nothing.
    pellets.SetGravityFactor(1.0f);
    gun.Fire({0.0f, 0.0f, 1.0f});
    world.Frames(3);
    // The buffer is sized to the live pellets first, and the call then fills it.
    std::vector<platform::Particle> before(static_cast<std::size_t>(pellets.ParticleCount()));
    pellets.GetParticles(before);
    ASSERT_EQ(before.size(), 8u);
    ASSERT_NE(before[0].velocity, gun.ParticlesStartVelocities()[0]) << "gravity bent the pellets";
    gun.RefreshParticles();
    std::vector<platform::Particle> after(static_cast<std::size_t>(pellets.ParticleCount()));
    pellets.GetParticles(after);
    ASSERT_EQ(after.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(after[i].velocity, gun.ParticlesStartVelocities()[i]);
        // The time left is doubled, not reset: 0.4 s would become 0.8 s. No frame runs between the
        // two readings, so the position must match exactly.
        EXPECT_FLOAT_EQ(after[i].remainingLifetime, 2.0f * before[i].remainingLifetime);
        EXPECT_EQ(after[i].position, before[i].position);
    }
}

TEST_F(FiringSystemTest, ARefreshWithNoLivePelletChangesNothing) {
    Load();
    auto& gun = Get<game::ParticleFiring>("Pellet Gun");
    // Nothing has been fired, so the refresh meets an empty effect and must not bring pellets to
    // life.
    gun.RefreshParticles();
    EXPECT_TRUE(gun.CurrentParticles().empty());
    EXPECT_EQ(gun.PS()->ParticleCount(), 0);
}

// Counts the pellet contacts its object receives.
class PelletCounter : public platform::Behaviour {
public:
    void OnParticleContact(platform::SceneObject& /*other*/) override { ++contacts; }
    int contacts = 0;
};

TEST_F(FiringSystemTest, PelletsReachABodyPartColliderThroughParticleContacts) {
    // Registered before the load, because the added object names this type.
    world.engine->Types().Register<PelletCounter>("PelletCounter");
    // The target is centred on the pellets' line, 8 units ahead. A 6 degree cone opens to about
    // 0.84 there, well within the plate's half width of 1.5, so all eight can hit.
    Load(R"(, {"name": "Target", "layer": 10, "position": [0, 1, 8], "components": [
        {"type": "RigidBody", "_isKinematic": true}, {"type": "BoxCollider", "_size": [3, 3, 0.2]},
        {"type": "PelletCounter"}]})");
    auto& gun = Get<game::ParticleFiring>("Pellet Gun");
    gun.Fire({0.0f, 0.0f, 1.0f});
    std::vector<platform::ParticleCollisionEvent> events;
    int reported = 0;
    for (int frame = 0; frame < 30; ++frame) {
        world.Frames(1);
        // Events are collected after every frame and summed, since the pellets need not all arrive
        // in the same one.
        reported += gun.PS()->GetCollisionEvents(*scene->Find("Target"), events);
    }
    // The callback is only required to come at least once; the exact number of hits is checked
    // through the events.
    EXPECT_GE(Get<PelletCounter>("Target").contacts, 1);
    EXPECT_EQ(reported, 8) << "each pellet meets the target once and dies of it";
    EXPECT_EQ(gun.PS()->ParticleCount(), 0);
}

}  // namespace
