/*
 * Checks each registered game component against one row of a table: loads it from scene text,
 * compares its fields with expected JSON, then makes the calls that other components make on it.
 * The parameterised test splices the row's component list into a shared scene, runs a frame, finds
 * the component through the type registry and hands it to the row's function wrapped in `Loaded`.
 * Helper functions hold the checks that pools and projectiles share. Rows rely on the object names
 * and ids of the shared scene, so a change there can affect any row. Two separate tests cover
 * abstract types and refused scale values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/DeathCameraController.h"
#include "combat/AimPointsHandler.h"
#include "combat/PlayerAttackController.h"
#include "combat/WeaponAnimEvents.h"
#include "combat/WeaponAnimatorController.h"
#include "flow/EventsManager.h"
#include "physics/BodyPart.h"
#include "physics/RagdollBone.h"
#include "physics/RagdollController.h"
#include "platform/anim/AnimationController.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "weapons/BulletFiring.h"
#include "weapons/BulletPool.h"
#include "weapons/BulletProjectile.h"
#include "weapons/HitEffectPool.h"
#include "weapons/KnifeFiring.h"
#include "weapons/KnifePool.h"
#include "weapons/KnifeProjectile.h"
#include "weapons/ParticleFiring.h"
#include "weapons/SwapableWeapon.h"
#include "weapons/SwapableWeaponStorage.h"
#include "weapons/TemporaryObject.h"

namespace {

// What every case's component may refer to: the hub, a kinematic body with its collider, effect,
// trail and animation, a firing system, a weapon of the roster, a bone and a pooled bullet.
constexpr const char* SupportObjects = R"(
  {"name": "Hub", "components": [{"type": "EventsManager"}]},
  {"id": "support", "name": "Support", "components": [{"type": "RigidBody", "_isKinematic": true},
    {"type": "BoxCollider"}, {"type": "ParticleEffect"}, {"type": "TrailRenderer"},
    {"type": "AnimationController", "_animationSet": "Weapon.json"}]},
  {"id": "fs", "name": "Firing", "components": [{"type": "BulletFiring", "_attachableProjectiles": true}]},
  {"id": "weapon", "name": "Weapon", "components": [{"type": "SwapableWeapon", "_firingSystem": "#fs"}]},
  {"id": "bone", "name": "Bone", "components": [{"type": "RigidBody", "_isKinematic": true},
    {"type": "SphereCollider"}, {"type": "RagdollBone"}]},
  {"id": "bullet", "name": "Bullet", "components": [{"type": "BulletProjectile"}]},
  {"id": "pool", "name": "Pool"})";

// Holds references only, so it is valid just while the scene stays loaded. The test builds it as a
// temporary for one call of `answers`, and a row must not keep it.
struct Loaded {
    platform::Scene& scene;
    platform::SceneObject& subject;
    platform::Component& component;

    // Dereferences the lookup unchecked, so the path has to name an object that the scene text
    // really contains. Nested objects need the full path, as in "Holder/Subject".
    platform::SceneObject& Find(const std::string& path) const { return *scene.Find(path); }
    template <class T>
    T& As() const {
        // A cast to a reference throws std::bad_cast on a mismatch instead of giving null. It also
        // accepts a base class, which lets bullet and knife rows share checks through
        // `game::Projectile` and firing rows call `game::FiringSystem`.
        return dynamic_cast<T&>(component);
    }
};

// One declared type: its component as authored on the object "Subject" (under "Pool"), the
// fields as the registry prints them back, and the calls other components make on it.
struct ContractCase {
    const char* name;        // the registered type
    // Spliced as it stands after the "components" key, so it must be a complete JSON array with
    // its brackets.
    const char* components;  // the subject's components, the case's type among them
    // Must be a JSON object. A component reference prints as "Object:Component", an object
    // reference as the object's name alone, and an unset one as null. A row may also list fields
    // it leaves out of `components` to pin their defaults, as KnifeFiring does with 5.0 and 100.0.
    // With "{}" no field is compared, but the component is still loaded and called.
    const char* printed;     // field name to printed value, for the fields the case authors
    // A plain function pointer, so the rows' lambdas cannot capture anything; whatever they need
    // comes through `loaded`.
    void (*answers)(const Loaded& loaded);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `ContractCase`. Without it a failing case would be shown as raw bytes.
void PrintTo(const ContractCase& contract, std::ostream* out) {
    *out << contract.name;
}

class GameTypesTest : public ::testing::TestWithParam<ContractCase> {
protected:
    // GoogleTest builds a new fixture for each row, so every case gets its own engine and nothing
    // set by one row reaches the next. The macro must expand to a string literal, because it is
    // joined to "/combat" by the preprocessor's literal concatenation.
    testing_support::GameTestEngine world{STILLSHOT_TEST_FIXTURES "/combat"};
};

TEST_P(GameTypesTest, TheTypeLoadsItsAuthoredFieldsAndAnswersItsCallersSafely) {
    const ContractCase& contract = GetParam();
    const platform::TypeInfo* info = world.engine->Types().Find(contract.name);
    ASSERT_NE(info, nullptr) << contract.name << " is not registered";

    // The subject sits under "Holder" rather than at the root so that it has a parent from the
    // moment it is loaded. `ExpectLaunched` later tells that parent apart from "Pool".
    const auto file = world.folder.Write(
        "contract.json", std::string(R"({"objects": [)") + SupportObjects +
                             R"(, {"name": "Holder", "children": [{"name": "Subject", "components": )" +
                             contract.components + "}]}]}");
    platform::LoadErrors errors;
    ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
    // A frame passes before anything is read, so the checks meet the objects after their start:
    // pools already provide on the hub and the roster's weapon has put itself away.
    world.Frames(1);

    platform::Scene& scene = *world.engine->Scenes().ActiveScene();
    platform::SceneObject& subject = *scene.Find("Holder/Subject");
    platform::Component* component = nullptr;
    for (const auto& candidate : subject.Components()) {
        // Compares registry entries by address, so the subject may carry other components beside
        // the tested one. If two had the same type, the last would be taken.
        if (world.engine->Types().Of(*candidate) == info) {
            component = candidate.get();
        }
    }
    ASSERT_NE(component, nullptr);

    const platform::Json printed = platform::Json::parse(contract.printed);
    for (const auto& [name, value] : printed.items()) {
        const platform::FieldInfo* field = nullptr;
        // Goes through every field the registry lists for the type and keeps the one whose name
        // matches. A name that matches none leaves `field` null and fails below, so a misspelt or
        // renamed field cannot pass unnoticed.
        for (const platform::FieldInfo* candidate : info->AllFields()) {
            field = candidate->name == name ? candidate : field;
        }
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->write(*component), value) << name;
    }
    // A failed ASSERT inside a row's function returns from that function only, so the frames below
    // still run. They let whatever the calls started, such as a flight or a countdown, be updated
    // at least twice while the engine is alive.
    contract.answers(Loaded{scene, subject, *component});
    world.Frames(2);
}

// A pool without children provides on the hub from its start and answers its first request with a
// copy of its template, made under the pool.
template <class Pool, class T>
void ExpectProvider(Pool& pool, T* (game::EventsManager::*call)()) {
    // The caller picks the request by pointer to member, so one helper serves bullets, knives and
    // hit effects. It is called on the hub, not on the pool, which proves that the pool registered
    // itself there.
    T* provided = (game::EventsManager::Instance->*call)();
    ASSERT_NE(provided, nullptr);
    // The size is asserted before the first element is read. Exactly one object also shows that
    // the pool was empty until this request and made no more than was asked for.
    ASSERT_EQ(pool.Objects().size(), 1u);
    EXPECT_EQ(provided, pool.Objects()[0]);
    EXPECT_EQ(provided->GetTransform().Parent(), &pool.GetTransform());
}

// Reads the body and collider of "Support", because the projectile rows point `_rigidbody` and
// `_collider` there and not at the subject. Three settings must change together: with physics on,
// the body is dynamic, the collider solid and detection continuous; with it off, the body is
// kinematic, the collider a trigger and detection discrete.
void ExpectPhysics(const Loaded& loaded, bool on) {
    auto* body = loaded.Find("Support").GetComponent<platform::RigidBody>();
    EXPECT_EQ(body->IsKinematic(), !on);
    EXPECT_EQ(loaded.Find("Support").GetComponent<platform::Collider>()->IsTrigger(), !on);
    EXPECT_EQ(body->DetectionMode(), on ? platform::CollisionDetectionMode::ContinuousDynamic
                                        : platform::CollisionDetectionMode::Discrete);
}

// A pooled projectile switches itself off at creation and keeps its pool parent and scale for
// each launch.
void ExpectReadyProjectile(const Loaded& loaded) {
    // Everything here goes through the base class, so the bullet and knife rows run the same steps
    // before their own launch call.
    auto& projectile = loaded.As<game::Projectile>();
    EXPECT_FALSE(loaded.subject.ActiveSelf());
    ASSERT_NE(projectile.Flight(), nullptr);
    EXPECT_FALSE(projectile.Flight()->IsProcessing());
    EXPECT_EQ(projectile.FlightDirection(), platform::Vec3(0.0f));
    projectile.SetProjectileSettings(2.0f, 50.0f);
    EXPECT_EQ(projectile.ImpactForce(), 50.0f);
    projectile.PhysicsActivity(false);
    ExpectPhysics(loaded, false);
    projectile.PhysicsActivity(true);
    ExpectPhysics(loaded, true);
    // Physics is left off so that the "on" state `ExpectLaunched` finds can only come from the
    // launch itself.
    projectile.PhysicsActivity(false);
    loaded.subject.SetActive(true);
    // Moves the projectile away from its loaded state on purpose. It was loaded under "Holder" at
    // scale 1; now it sits under "Pool" at scale 3, so a launch that failed to restore the
    // remembered parent and scale would be noticed.
    loaded.subject.GetTransform().SetParent(&loaded.Find("Pool").GetTransform());
    loaded.subject.GetTransform().SetLocalScale({3.0f, 3.0f, 3.0f});
}

// `launchScale`: the factor of the default scale the flight starts at.
void ExpectLaunched(const Loaded& loaded, float launchScale) {
    auto& projectile = loaded.As<game::Projectile>();
    // "Holder" is the parent the projectile had when it was loaded, so the launch has to undo the
    // move to "Pool".
    EXPECT_EQ(loaded.subject.GetTransform().Parent(), &loaded.Find("Holder").GetTransform());
    // The factor applies to the scale at creation, which is 1, and not to the 3 set before the
    // launch: a factor of 0.5 must give 0.5, not 1.5.
    EXPECT_EQ(loaded.subject.GetTransform().LocalScale(), platform::Vec3(launchScale));
    ExpectPhysics(loaded, true);
    EXPECT_TRUE(projectile.Flight()->IsProcessing());
}

// One row per concrete type. A "#id" reference resolves by the type of the field that holds it, so
// "#support" gives the object for `_launcher` but its RigidBody, BoxCollider or TrailRenderer for
// the projectile fields.
const ContractCase Contracts[] = {
    {"BulletFiring",
     R"([{"type": "BulletFiring", "_attachableProjectiles": true, "_projectileLifetime": 2,
         "_projectileImpactForce": 40, "_launcher": "#support", "_bulletCount": 3, "_shootForce": 1000,
         "_spreadingAngle": 7, "_startScale": 0.5, "_deathScale": 0.25, "_defaultScaleThreshold": 0.125,
         "_deathScaleThreshold": 0.875, "_shootEffect": "#support"}])",
     R"({"_attachableProjectiles": true, "_projectileLifetime": 2.0, "_projectileImpactForce": 40.0,
         "_launcher": "Support", "_bulletCount": 3, "_shootForce": 1000.0, "_spreadingAngle": 7.0,
         "_startScale": 0.5, "_deathScale": 0.25, "_defaultScaleThreshold": 0.125, "_deathScaleThreshold": 0.875,
         "_shootEffect": "Support:ParticleEffect"})",
     [](const Loaded& loaded) {
         auto& firing = loaded.As<game::FiringSystem>();
         EXPECT_TRUE(firing.AttachableProjectiles());
         EXPECT_EQ(firing.Launcher(), &loaded.Find("Support"));
         // This row's scene has no bullet pool, so the shot must end without a bullet to launch.
         // The loose "Bullet" object switched itself off when created and must not be woken by the
         // shot.
         firing.Fire({0.0f, 0.0f, 1.0f});
         EXPECT_FALSE(loaded.Find("Bullet").ActiveSelf());
     }},
    {"KnifeFiring",
     R"([{"type": "KnifeFiring", "_throwForce": 30, "_angularForce": 12, "_launcher": "#support"}])",
     R"({"_attachableProjectiles": false, "_projectileLifetime": 5.0, "_projectileImpactForce": 100.0,
         "_throwForce": 30.0, "_angularForce": 12.0, "_launcher": "Support"})",
     [](const Loaded& loaded) {
         // There is no knife pool here either; the row passes if the throw returns and the
         // following frames run.
         loaded.As<game::FiringSystem>().Fire({0.0f, 0.0f, 1.0f});
     }},
    {"ParticleFiring", R"([{"type": "ParticleFiring", "_particlesCount": 6, "_particleSystem": "#support"}])",
     R"({"_particlesCount": 6, "_particleSystem": "Support:ParticleEffect"})",
     [](const Loaded& loaded) {
         auto& firing = loaded.As<game::ParticleFiring>();
         EXPECT_EQ(firing.PS(), loaded.Find("Support").GetComponent<platform::ParticleEffect>());
         // One shot fills both lists with an entry per particle, so an authored count of 6 must
         // give 6 particles and 6 start velocities.
         firing.Fire({0.0f, 0.0f, 1.0f});
         EXPECT_EQ(firing.CurrentParticles().size(), 6u);
         EXPECT_EQ(firing.ParticlesStartVelocities().size(), 6u);
     }},
    {"BulletProjectile",
     R"([{"type": "BulletProjectile", "_rigidbody": "#support", "_collider": "#support", "_trail": "#support"}])",
     R"({"_rigidbody": "Support:RigidBody", "_collider": "Support:BoxCollider", "_trail": "Support:TrailRenderer"})",
     [](const Loaded& loaded) {
         ExpectReadyProjectile(loaded);
         auto& bullet = loaded.As<game::BulletProjectile>();
         // The first argument is the start factor, which is why the launch check below expects
         // 0.5.
         bullet.SetScalesSettings(0.5f, 0.25f, 0.3f, 0.8f);
         bullet.Shoot(100.0f);
         ExpectLaunched(loaded, 0.5f);
     }},
    {"KnifeProjectile", R"([{"type": "KnifeProjectile", "_rigidbody": "#support", "_collider": "#support"}])",
     R"({"_rigidbody": "Support:RigidBody", "_collider": "Support:BoxCollider"})",
     [](const Loaded& loaded) {
         ExpectReadyProjectile(loaded);
         loaded.As<game::KnifeProjectile>().Throw(10.0f, 0.0f, {0.0f, 0.0f, 1.0f});
         // A knife has no scale settings, so it starts at its full default scale.
         ExpectLaunched(loaded, 1.0f);
     }},
    {"BulletPool", R"([{"type": "BulletPool", "_prefab": "templates/PooledBullet.json"}])",
     R"({"_prefab": "templates/PooledBullet.json"})",
     [](const Loaded& loaded) {
         ExpectProvider(loaded.As<game::BulletPool>(), &game::EventsManager::CallBullet);
     }},
    {"KnifePool", R"([{"type": "KnifePool", "_prefab": "templates/PooledBullet.json"}])",
     R"({"_prefab": "templates/PooledBullet.json"})",
     [](const Loaded& loaded) {
         ExpectProvider(loaded.As<game::KnifePool>(), &game::EventsManager::CallKnife);
     }},
    {"HitEffectPool", R"([{"type": "HitEffectPool", "_prefab": "templates/PooledEffect.json"}])",
     R"({"_prefab": "templates/PooledEffect.json"})",
     [](const Loaded& loaded) {
         ExpectProvider(loaded.As<game::HitEffectPool>(), &game::EventsManager::CallHitEffect);
     }},
    {"TemporaryObject", R"([{"type": "TemporaryObject", "_automaticStart": false, "_lifetime": 0.5}])",
     R"({"_automaticStart": false, "_lifetime": 0.5})",
     [](const Loaded& loaded) {
         auto& temporary = loaded.As<game::TemporaryObject>();
         // With `_automaticStart` false the frame that has already passed must not have begun the
         // countdown; only the explicit call does.
         EXPECT_FALSE(temporary.Counting());
         temporary.StartDeactivating();
         EXPECT_TRUE(temporary.Counting());
     }},
    {"SwapableWeapon",
     R"([{"type": "SwapableWeapon", "_firingSystem": "#fs", "_icon": "pictures/Icon.png",
         "_animatorController": "Weapon.json", "_weaponModels": ["#support", "#bone"], "_unlockLevel": 3}])",
     R"({"_firingSystem": "Firing:BulletFiring", "_icon": "pictures/Icon.png", "_animatorController": "Weapon.json",
         "_weaponModels": ["Support", "Bone"], "_unlockLevel": 3})",
     [](const Loaded& loaded) {
         auto& weapon = loaded.As<game::SwapableWeapon>();
         EXPECT_EQ(weapon.UnlockLevel(), 3);
         EXPECT_FALSE(weapon.Locked()) << "without a level manager every weapon is available";
         // Asking for the base class finds the BulletFiring on "Firing", so a weapon need not know
         // which kind of firing system it holds.
         EXPECT_EQ(weapon.FiringSystem(), loaded.Find("Firing").GetComponent<game::FiringSystem>());
         EXPECT_NE(weapon.Icon(), nullptr);
         EXPECT_NE(weapon.AnimatorController(), nullptr);
         EXPECT_EQ(weapon.WeaponModels().size(), 2u);
     }},
    {"SwapableWeaponStorage", R"([{"type": "SwapableWeaponStorage", "_weapons": ["#weapon"]}])",
     R"({"_weapons": ["Weapon:SwapableWeapon"]})",
     [](const Loaded& loaded) {
         auto& storage = loaded.As<game::SwapableWeaponStorage>();
         EXPECT_EQ(game::SwapableWeaponStorage::Instance, &storage);
         ASSERT_EQ(storage.GetWeapons().size(), 1u);
         // The roster's weapon puts itself away at start, so nothing sticks; once it is taken out,
         // its projectiles may stick.
         EXPECT_FALSE(storage.ProjectileAttachability());
         // "fs" is authored with `_attachableProjectiles` true, so the weapon's active state is
         // the only thing that changes the answer here.
         loaded.Find("Weapon").SetActive(true);
         EXPECT_TRUE(storage.ProjectileAttachability());
     }},
    {"BodyPart", R"([{"type": "BodyPart"}])", "{}",
     [](const Loaded& loaded) {
         auto& part = loaded.As<game::BodyPart>();
         EXPECT_EQ(part.SelfEntity(), nullptr);
         EXPECT_EQ(part.Bone(), nullptr);
         auto* bone = loaded.Find("Bone").GetComponent<game::RagdollBone>();
         // The entity and the bone are handed over in one call, and a null entity must not keep
         // the bone from being stored.
         part.SetSelfInfo(nullptr, bone);
         EXPECT_EQ(part.Bone(), bone);
     }},
    {"RagdollBone", R"([{"type": "RagdollBone"}])", "{}",
     [](const Loaded& loaded) {
         auto& bone = loaded.As<game::RagdollBone>();
         // The subject has no RigidBody, so the bone finds none, and the two calls below must cope
         // with that. The bone in the RagdollController row has a body and covers the other case.
         EXPECT_EQ(bone.ThisRigidbody(), nullptr);
         bone.IgnorePhysics(false);
         bone.PushBone(10.0f, {0.0f, 1.0f, 0.0f});
     }},
    {"RagdollController",
     R"([{"type": "RagdollController", "_animator": "#support", "_skeletonArmature": "#bone",
         "_ragdollBones": ["#bone"]}])",
     R"({"_animator": "Support:AnimationController", "_skeletonArmature": "Bone",
         "_ragdollBones": ["Bone:RagdollBone"]})",
     [](const Loaded& loaded) {
         auto& ragdoll = loaded.As<game::RagdollController>();
         auto* animator = loaded.Find("Support").GetComponent<platform::AnimationController>();
         auto* body = loaded.Find("Bone").GetComponent<platform::RigidBody>();
         // Guards the index below. The bone object carries its own RigidBody, and the bone must
         // have picked it up by the time the controller is used.
         ASSERT_EQ(ragdoll.RagdollBones().size(), 1u);
         EXPECT_EQ(ragdoll.RagdollBones()[0]->ThisRigidbody(), body);
         // Animation and physics take turns at driving the skeleton: switching the ragdoll on
         // disables the animator and frees the body, and switching it off reverses both. The body
         // is authored kinematic, so the first call has to change it.
         ragdoll.SetRagdollActive(true);
         EXPECT_FALSE(animator->Enabled());
         EXPECT_FALSE(body->IsKinematic());
         ragdoll.SetRagdollActive(false);
         EXPECT_TRUE(animator->Enabled());
         EXPECT_TRUE(body->IsKinematic());
     }},
    {"DeathCameraController", R"([{"type": "DeathCameraController"}])", "{}",
     [](const Loaded& loaded) {
         auto& camera = loaded.As<game::DeathCameraController>();
         ASSERT_NE(camera.AttachCoroutine(), nullptr);
         // The scene has no main camera: every motion ends at once.
         camera.AttachCoroutine()->Start(&loaded.Find("Support"), 15.0f, 3.0f);
         EXPECT_FALSE(camera.AttachCoroutine()->IsProcessing());
     }},
    {"PlayerAttackController",
     R"([{"type": "PlayerAttackController", "_targetLayers": [0, 10], "_slowedTimeScale": 0.25,
         "_combatDuration": 3, "_vignetteEnableSpeed": 4}])",
     R"({"_targetLayers": [0, 10], "_slowedTimeScale": 0.25, "_combatDuration": 3, "_vignetteEnableSpeed": 4})",
     [](const Loaded& loaded) {
         auto& attack = loaded.As<game::PlayerAttackController>();
         // Two empty slots count as two targets but as no enemies, so `TargetsCount` gives the
         // size of the group while `HaveEnemies` must look past null entries.
         std::vector<game::Target*> group(2, nullptr);
         attack.SetTargets(&group);
         EXPECT_EQ(attack.TargetsCount(), 2);
         EXPECT_FALSE(attack.HaveEnemies());
         EXPECT_FALSE(attack.InCombat());
         ASSERT_NE(attack.CombatProcess(), nullptr);
         EXPECT_FALSE(attack.CombatProcess()->IsProcessing());
         EXPECT_EQ(attack.AimPoint(), platform::Vec3(0.0f));
         attack.SetFireAbility(true);
         // Fire ability and reloading are separate flags: setting the second leaves `ReadyToShoot`
         // true, so a caller that cares about reloading has to ask for it as well.
         attack.SetReloadingValue(true);
         EXPECT_TRUE(attack.ReadyToShoot());
         EXPECT_TRUE(attack.WeaponReloading());
         // `group` is a local passed by address, and two more frames run after this function
         // returns. Clearing the targets first makes sure no frame can reach a destroyed vector.
         // Null is accepted and counts as zero targets.
         attack.SetTargets(nullptr);
         EXPECT_EQ(attack.TargetsCount(), 0);
     }},
    {"WeaponAnimatorController", R"([{"type": "WeaponAnimatorController"}])", R"({"_animator": null})",
     [](const Loaded& loaded) {
         auto& weapon = loaded.As<game::WeaponAnimatorController>();
         // No animator is assigned, so each of these calls must do without one. The default speed
         // is still remembered, and the scale is not folded into it: the getter returns 2.0, not
         // 2.0 times 0.2.
         weapon.SetDefaultSpeed(2.0f);
         weapon.SetSpeedScale(0.2f);
         weapon.SetBool("Aim", true);
         weapon.SetTrigger("Fire");
         EXPECT_EQ(weapon.DefaultAnimSpeed(), 2.0f);
     }},
    {"WeaponAnimEvents", R"([{"type": "WeaponAnimEvents"}])",
     R"({"_attackController": null, "_leftPistol": null, "_mainKnife": null})",
     [](const Loaded& loaded) {
         auto& events = loaded.As<game::WeaponAnimEvents>();
         events.PreStartAction();
         events.EnableFireAbility();
         events.DisableFireAbility();
         events.EnableReloading();
         events.DisableReloading();
         // Animation events can arrive while every reference is null, so this shot has no firing
         // system to use. The same call is repeated further down once one has been set.
         events.Fire();
         events.LeftPistolShot();
         events.EnableKnife();
         events.SetFiringSystem(loaded.Find("Firing").GetComponent<game::FiringSystem>());
         events.Fire();
         EXPECT_EQ(events.CurrentFiringSystem(), loaded.Find("Firing").GetComponent<game::FiringSystem>());
     }},
    {"AimPointsHandler", R"([{"type": "AimPointsHandler"}])",
     R"({"_attackContoller": null, "_startAimPoint": null, "_finishAimPoint": null})",
     [](const Loaded& loaded) {
         auto& handler = loaded.As<game::AimPointsHandler>();
         // With no start or finish point assigned there is nothing to place, so both getters stay
         // at zero instead of returning the position passed in. The first argument may be null
         // too.
         handler.SetPositions(nullptr, {1.0f, 2.0f, 3.0f});
         EXPECT_EQ(handler.StartAimPoint(), platform::Vec3(0.0f));
         EXPECT_EQ(handler.FinishAimPoint(), platform::Vec3(0.0f));
     }},
};

// Every row becomes a test of its own under the prefix "Declared", so a failure in one type does
// not stop the others from running.
INSTANTIATE_TEST_SUITE_P(Declared, GameTypesTest, ::testing::ValuesIn(Contracts),
                         testing_support::CaseName());

TEST(GameTypes, AbstractTypesAreRegisteredWithoutAWayToMakeThem) {
    testing_support::GameTestEngine world;
    const platform::TypeInfo* firing = world.engine->Types().Find("FiringSystem");
    ASSERT_NE(firing, nullptr);
    // An empty `create` means the registry has no way to build the type, yet the entry must exist
    // because derived types point to it as their base.
    EXPECT_FALSE(firing->create);
    ASSERT_NE(world.engine->Types().Find("BulletFiring"), nullptr);
    // Bases are compared by address, which works because a lookup by name returns the same entry
    // that the derived type links to.
    EXPECT_EQ(world.engine->Types().Find("BulletFiring")->base, firing);
    EXPECT_EQ(world.engine->Types().Find("KnifeProjectile")->base, world.engine->Types().Find("Projectile"));
}

// The bullet's scale factors and thresholds are fractions: a value outside 0..1 refuses the file
// and names the field.
TEST(GameTypes, ABulletScaleOutsideZeroToOneIsRefusedWithItsPlace) {
    testing_support::GameTestEngine world;
    // Each field is tried alone with 1.5, just the upper side of the range, so a refusal can only
    // be due to the field being tested.
    for (const char* field :
         {"_startScale", "_deathScale", "_defaultScaleThreshold", "_deathScaleThreshold"}) {
        const auto file = world.folder.Write(
            "scale.json",
            std::string(R"({"objects": [{"name": "Gun", "components": [{"type": "BulletFiring", ")") + field +
                R"(": 1.5}]}]})");
        // Created anew for each field, so a message from an earlier round cannot satisfy the
        // search below.
        platform::LoadErrors errors;
        EXPECT_FALSE(world.engine->Scenes().LoadFileNow(file, errors)) << field;
        // The place is the file name followed by a path of zero-based indexes down to the field,
        // for example "scale.json: /objects/0/components/0/_startScale". Only this part is
        // searched for, so the wording of the message may change freely.
        EXPECT_NE(errors.Format().find(std::string("scale.json: /objects/0/components/0/") + field),
                  std::string::npos)
            << errors.Format();
    }
}

}  // namespace
