// The game's ragdolls and bullets against Bullet alone: 20 characters (the humanoid template below a
// character) killed at the start and falling onto a floor, and 20 bullets of the shipped template
// from a BulletPool, re-fired on a schedule so that contacts never settle, at 0.0005 s (the combat
// step). Each shot is aimed at the pelvis of its own character where it lies on that side, from
// either end in turn, so that both sides strike a body with nearly every shot and the ragdolls stay
// on the floor: aimed at fixed points, the bullets drove the ragdolls off them and struck little
// but the floor, and each side missed differently.
//
// The game side runs the engine's whole frame, one physics step a frame: the bullets' flight
// routines, the body parts' contact handling (the kill, a hit effect from a HitEffectPool, the
// bullet's vanishing and the push on the bone), the particles and trails. Bullet alone steps the same
// bones and joints (cloned from the game's world once the ragdolls are live), with the same cap on
// spin, and bullets of the same shape, mass, layer filter and thrust; a Bullet user's contact
// handling pushes the first bone struck along the shot and takes the bullet out of the world until
// it is fired again. Both are timed step by step, interleaved, after a warm-up in which the bodies
// have fallen, every bullet has struck many times and the pools and Bullet's arrays have reached
// their high-water marks. Reported: the median microseconds per step of each, their ratio, the heap
// allocations per step after the warm-up (operator new and Bullet's allocator) on either side, and
// the strikes per step on either side, which show both doing the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "BulletCopies.h"
#include "app/GameEngine.h"
#include "characters/Character.h"
#include "platform/engine/Engine.h"
#include "platform/io/JsonFile.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimulationWorld.h"
#include "support/HeapAllocations.h"
#include "weapons/BulletPool.h"
#include "weapons/BulletProjectile.h"

namespace {

using platform::Json;

// The smallest concrete character: the kinds the levels place add nothing to dying.
class BenchCharacter : public game::Character {};

constexpr int Characters = 20;
constexpr float StepLength = 0.0005f;
constexpr int WarmUpSteps = 6000;   // 3 s: the bodies have fallen and each bullet struck 60 times
constexpr int MeasuredSteps = 400;  // 0.2 s of combat time
constexpr float ShootForce = 4000.0f;   // the bullets' push per second, units per second squared
constexpr float BulletLifetime = 5.0f;  // seconds: longer than any flight between two firings
constexpr float ImpactForce = 100.0f;   // the impulse a hit gives the bone, newton seconds
// Each bullet is fired again every this many steps (0.05 s), the bullets in turn.
constexpr int RefireSteps = 100;
constexpr int RefireStagger = 5;
// The shipped bullet: a capsule along its forward axis, scaled by 0.05.
constexpr float BulletRadius = 0.025f;
constexpr float BulletHeight = 0.15f;
constexpr float BulletMass = 0.02f;
constexpr int BulletLayer = 9;
// Radians per second: the rigid bodies' default cap on spin, which every bone and bullet keeps.
constexpr float MaxSpin = 7.0f;

bool RefiresAt(int step, int bullet) {
    return (step + bullet * RefireStagger) % RefireSteps == 0;
}

platform::Vec3 CharacterPosition(int index) {
    return {3.0f * static_cast<float>(index % 5), 0.0f, 3.0f * static_cast<float>(index / 5)};
}

// A shot at `target` (a pelvis's centre of mass) starts 2.5 units from it along z and a little
// above, so that it strikes the body (or the floor just beyond) rather than flying on. A bullet's
// shots come from either side in turn, so that their pushes keep the ragdoll on the floor instead of
// driving it off the floor's edge (where neither side's bullets would find it again).
platform::Vec3 Muzzle(platform::Vec3 target, int step, int bullet) {
    const bool fromBehind = ((step + bullet * RefireStagger) / RefireSteps) % 2 == 1;
    return target + platform::Vec3(0.0f, 0.5f, fromBehind ? 2.5f : -2.5f);
}

platform::Vec3 Aim(platform::Vec3 target, int step, int bullet) {
    return glm::normalize(target - Muzzle(target, step, bullet));
}

Json Pool(const char* name, const char* type, const char* prefab, int count) {
    Json children = Json::array();
    for (int i = 0; i < count; ++i) {
        children.push_back({{"template", prefab}, {"name", std::string(name) + std::to_string(i)}});
    }
    return {{"name", name},
            {"components", Json::array({{{"type", type}, {"_prefab", prefab}}})},
            {"children", std::move(children)}};
}

Json Scene() {
    Json objects = Json::array({
        {{"name", "Events"}, {"components", Json::array({{{"type", "EventsManager"}}})}},
        Pool("Bullets", "BulletPool", "templates/Bullet.json", Characters),
        Pool("HitEffects", "HitEffectPool", "templates/HitEffect.json", Characters),
        {{"name", "Floor"},
         {"position", {6.0f, -0.5f, 4.5f}},
         {"scale", {200.0f, 1.0f, 200.0f}},
         {"components", Json::array({{{"type", "BoxCollider"}}})}},
    });
    for (int i = 0; i < Characters; ++i) {
        const std::string id = "c" + std::to_string(i);
        const platform::Vec3 at = CharacterPosition(i);
        objects.push_back(
            {{"name", "Character" + std::to_string(i)},
             {"id", id},
             {"position", {at.x, at.y, at.z}},
             {"components",
              Json::array({{{"type", "BenchCharacter"}, {"_ragdoll", "#" + id + "/Body:RagdollController"}}})},
             {"children", Json::array({{{"template", "templates/Humanoid.json"}, {"name", "Body"}}})}});
    }
    return {{"name", "Ragdoll game bench"}, {"objects", std::move(objects)}};
}

// The game's side: the scene through the engine's frame, its bullets fired from the pool directly.
class GameSide {
public:
    explicit GameSide(const std::filesystem::path& folder) {
        platform::EngineSettings settings;
        settings.assetsRoot = STILLSHOT_SOURCE_ASSETS;
        settings.prefsFile = folder / "prefs.json";
        settings.logToStandardError = false;
        _engine = app::MakeGameEngine(std::move(settings));
        _engine->Types().Register<BenchCharacter, game::Character>("BenchCharacter");
        _engine->GetTime().SetFixedDeltaTime(StepLength);
        const std::filesystem::path sceneFile = folder / "Scene.json";
        std::ofstream(sceneFile) << Scene().dump();
        _loaded = _engine->Scenes().LoadFileNow(sceneFile, _errors);
        if (!_loaded) {
            return;
        }
        // The first frame starts every component: the pools take their objects, the ragdolls go
        // kinematic under their animators. Then every character dies and the next frame's step
        // makes the bones dynamic and joins them.
        _engine->Tick(StepLength);
        for (game::Character* character : _engine->FindComponents<game::Character>()) {
            character->Die();
        }
        _bullets = _engine->FindComponent<game::BulletPool>()->Objects();
        _flying.assign(_bullets.size(), false);
        FindTargets();
        Step();
    }

    bool Loaded() const { return _loaded; }
    std::string Errors() const { return _errors.Format(); }
    btDiscreteDynamicsWorld& NativeWorld() { return platform::Physics(*_engine).NativeWorld(); }
    const platform::PhysicsSettings& Settings() { return platform::Physics(*_engine).Settings(); }
    // The pelvis of each character, in the characters' order.
    const std::vector<platform::RigidBody*>& Targets() const { return _targets; }
    // Bullets whose flight a strike ended, since the start.
    std::size_t Strikes() const { return _strikes; }

    void Step() {
        for (std::size_t i = 0; i < _bullets.size(); ++i) {
            if (RefiresAt(_steps, static_cast<int>(i))) {
                Fire(static_cast<game::BulletProjectile&>(*_bullets[i]), _targets[i]->WorldCenterOfMass(),
                     _steps, static_cast<int>(i));
            }
            _flying[i] = _bullets[i]->Object().ActiveSelf();
        }
        _engine->Tick(StepLength);
        for (std::size_t i = 0; i < _bullets.size(); ++i) {
            _strikes += _flying[i] && !_bullets[i]->Object().ActiveSelf() ? 1 : 0;
        }
        ++_steps;
    }

private:
    void FindTargets() {
        for (int i = 0; i < Characters; ++i) {
            for (game::Character* character : _engine->FindComponents<game::Character>()) {
                if (character->Object().Name() == "Character" + std::to_string(i)) {
                    _targets.push_back(character->GetTransform()
                                           .Find("Body/Pelvis")
                                           ->Object()
                                           .GetComponent<platform::RigidBody>());
                }
            }
        }
    }

    // What a BulletFiring does with one bullet, at a muzzle of its own. A BulletFiring only takes
    // bullets at rest from the pool; one still in flight ends its flight first, as a strike ends it
    // (switched off, then given its resting physics).
    // Re-fired in flight it would keep its speed and gain a shot's worth more with every firing
    // (thousands of units per second after a few seconds, sweeping metres a step past the bodies),
    // where Bullet alone starts each shot from rest.
    static void Fire(game::BulletProjectile& bullet, platform::Vec3 target, int step, int index) {
        if (bullet.Object().ActiveSelf()) {
            bullet.Flight()->Stop();
            bullet.Object().SetActive(false);
            bullet.PhysicsActivity(false);
        }
        bullet.PhysicsActivity(true);
        bullet.Object().SetActive(true);
        bullet.GetTransform().SetPositionAndRotation(Muzzle(target, step, index),
                                                     platform::math::LookRotation(Aim(target, step, index)));
        bullet.SetProjectileSettings(BulletLifetime, ImpactForce);
        bullet.SetScalesSettings(1.0f, 1.0f, 0.0f, 1.0f);
        bullet.Shoot(ShootForce);
    }

    std::unique_ptr<platform::Engine> _engine;
    platform::LoadErrors _errors;
    bool _loaded = false;
    std::vector<game::Projectile*> _bullets;
    std::vector<platform::RigidBody*> _targets;
    std::vector<bool> _flying;  // in flight before the current step's frame
    std::size_t _strikes = 0;
    int _steps = 0;
};

// A Bullet world whose bodies keep their spin under the cap the game's bodies have, held the way
// a Bullet user holds it: just before the bodies move.
class CappedWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void integrateTransforms(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            if (body.isActive()) {
                platform::physics::SimulationWorld::HoldSpin(body, MaxSpin);
            }
        }
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }
};

// The same bones and joints in a Bullet world of the same configuration, and bullets of the same
// kind, handled as a Bullet user would: a contact pushes the bone and takes the bullet out.
class BulletAlone {
public:
    BulletAlone(btDiscreteDynamicsWorld& source, const platform::PhysicsSettings& settings,
                const std::vector<platform::RigidBody*>& targets)
        : _dispatcher(&_configuration),
          _world(&_dispatcher, &_broadphase, &_solver, &_configuration),
          _bulletShape(BulletRadius, BulletHeight - 2.0f * BulletRadius),
          _bulletGroup(1 << BulletLayer),
          _bulletMask(static_cast<int>(settings.collisionMatrix[BulletLayer])) {
        _world.setGravity(source.getGravity());
        _world.setForceUpdateAllAabbs(false);
        _world.getSolverInfo().m_numIterations = source.getSolverInfo().m_numIterations;
        CloneBodies(source);
        for (int i = 0; i < source.getNumConstraints(); ++i) {
            const btTypedConstraint& joint = *source.getConstraint(i);
            _joints.push_back(
                bench::CopyJoint(joint, *Cloned(joint.getRigidBodyA()), *Cloned(joint.getRigidBodyB())));
            _world.addConstraint(_joints.back().get(), true);
        }
        for (const platform::RigidBody* target : targets) {
            _targets.push_back(Cloned(NativeBody(source, *target)));
            AddBullet();
        }
    }

    ~BulletAlone() {
        for (auto& joint : _joints) {
            _world.removeConstraint(joint.get());
        }
        for (auto& body : _bodies) {
            _world.removeRigidBody(body.get());
        }
        for (auto& object : _statics) {
            _world.removeCollisionObject(object.get());
        }
    }

    void Step(int step) {
        for (std::size_t i = 0; i < _bullets.size(); ++i) {
            Bullet& bullet = _bullets[i];
            if (RefiresAt(step, static_cast<int>(i))) {
                Fire(bullet, *_targets[i], step, static_cast<int>(i));
            }
            if (bullet.flying) {
                bullet.body->setLinearVelocity(bullet.body->getLinearVelocity() +
                                               bullet.direction * (ShootForce * StepLength));
            }
        }
        _world.stepSimulation(StepLength, 0);
        HandleHits();
    }

private:
    struct Bullet {
        btRigidBody* body;
        btVector3 direction;  // unit, along the shot
        bool flying;
        bool struck;  // in the current step's contacts
    };

    static constexpr int BulletTag = 1;

    void CloneBodies(btDiscreteDynamicsWorld& source) {
        btCollisionObjectArray& objects = source.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject& object = *objects[i];
            const auto* proxy = static_cast<const platform::physics::PhysicsProxy*>(object.getUserPointer());
            if ((object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0 ||
                proxy->layer == BulletLayer) {
                continue;  // triggers, and the game's bullets in flight: this side has bullets of its own
            }
            if (const btRigidBody* body = btRigidBody::upcast(&object)) {
                _originals.push_back(body);
                _clones.push_back(Clone(*body));
            } else {
                auto copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(const_cast<btCollisionShape*>(object.getCollisionShape()));
                copy->setWorldTransform(object.getWorldTransform());
                copy->setCollisionFlags(object.getCollisionFlags());
                _world.addCollisionObject(copy.get(), Group(object), Mask(object));
                _statics.push_back(std::move(copy));
            }
        }
    }

    // The layers' filters as the game's world files them, so that the same pairs are tested.
    static int Group(const btCollisionObject& object) {
        return object.getBroadphaseHandle()->m_collisionFilterGroup;
    }
    static int Mask(const btCollisionObject& object) {
        return object.getBroadphaseHandle()->m_collisionFilterMask;
    }

    // The Bullet body the game's world built for `body`.
    static const btRigidBody& NativeBody(btDiscreteDynamicsWorld& world, const platform::RigidBody& body) {
        btCollisionObjectArray& objects = world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const auto* proxy =
                static_cast<const platform::physics::PhysicsProxy*>(objects[i]->getUserPointer());
            if (proxy->role == platform::physics::PhysicsProxy::Role::Body && &proxy->body->owner == &body) {
                return *btRigidBody::upcast(objects[i]);
            }
        }
        return *btRigidBody::upcast(objects[0]);
    }

    btRigidBody* Cloned(const btRigidBody& original) const {
        const auto found = std::find(_originals.begin(), _originals.end(), &original);
        return _clones[static_cast<std::size_t>(found - _originals.begin())];
    }

    btRigidBody* Clone(const btRigidBody& body) {
        std::unique_ptr<btRigidBody> copy = bench::CopyBody(body);
        _world.addRigidBody(copy.get(), Group(body), Mask(body));
        copy->setGravity(body.getGravity());
        copy->setLinearVelocity(body.getLinearVelocity());
        copy->setAngularVelocity(body.getAngularVelocity());
        copy->forceActivationState(body.getActivationState());
        _bodies.push_back(std::move(copy));
        return _bodies.back().get();
    }

    void AddBullet() {
        btVector3 inertia;
        _bulletShape.calculateLocalInertia(BulletMass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(BulletMass, nullptr, &_bulletShape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
        body->setCcdMotionThreshold(BulletRadius);
        body->setCcdSweptSphereRadius(BulletRadius);
        body->setUserIndex(BulletTag);
        body->forceActivationState(DISABLE_DEACTIVATION);
        body->setUserIndex2(static_cast<int>(_bullets.size()));
        _bullets.push_back({body.get(), btVector3(0, 0, 1), false, false});
        _bodies.push_back(std::move(body));
    }

    // Aimed as the game's side aims: the capsule's axis (z) along the shot.
    void Fire(Bullet& bullet, const btRigidBody& target, int step, int index) {
        const btVector3 centre = target.getCenterOfMassPosition();
        const platform::Vec3 at(centre.x(), centre.y(), centre.z());
        const platform::Vec3 muzzle = Muzzle(at, step, index);
        const platform::Vec3 aim = Aim(at, step, index);
        bullet.direction = btVector3(aim.x, aim.y, aim.z);
        const btTransform start(shortestArcQuat(btVector3(0, 0, 1), bullet.direction),
                                btVector3(muzzle.x, muzzle.y, muzzle.z));
        if (!bullet.flying) {
            _world.addRigidBody(bullet.body, _bulletGroup, _bulletMask);
            bullet.flying = true;
        }
        bullet.body->setWorldTransform(start);
        bullet.body->setInterpolationWorldTransform(start);
        bullet.body->setLinearVelocity(btVector3(0, 0, 0));
        bullet.body->setAngularVelocity(btVector3(0, 0, 0));
    }

public:
    // Bullets whose flight a strike ended, since the start.
    std::size_t Strikes() const { return _strikes; }

private:
    // A bullet that touched anything leaves the world; the first bone it touched takes its push along
    // the shot (the contact's response may already have turned the bullet aside). As in the game, one
    // strike a bullet: a second touch in the same step does nothing more.
    void HandleHits() {
        for (int i = 0; i < _dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold& manifold = *_dispatcher.getManifoldByIndexInternal(i);
            if (manifold.getNumContacts() == 0) {
                continue;
            }
            const bool firstIsBullet = manifold.getBody0()->getUserIndex() == BulletTag;
            const btCollisionObject* bullet = firstIsBullet ? manifold.getBody0() : manifold.getBody1();
            const btCollisionObject* other = firstIsBullet ? manifold.getBody1() : manifold.getBody0();
            if (bullet->getUserIndex() != BulletTag) {
                continue;
            }
            Bullet& shot = _bullets[static_cast<std::size_t>(bullet->getUserIndex2())];
            if (!shot.flying || shot.struck) {
                continue;
            }
            shot.struck = true;
            auto* bone = const_cast<btRigidBody*>(btRigidBody::upcast(other));
            if (bone != nullptr && bone->getInvMass() > 0.0f) {
                bone->applyCentralImpulse(shot.direction * ImpactForce);
                bone->activate(true);
            }
        }
        for (Bullet& bullet : _bullets) {
            if (bullet.struck) {
                _world.removeRigidBody(bullet.body);
                bullet.flying = false;
                bullet.struck = false;
                ++_strikes;
            }
        }
    }

    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    CappedWorld _world;
    btCapsuleShapeZ _bulletShape;
    int _bulletGroup;  // the bullet layer's filter in the game's world
    int _bulletMask;
    std::vector<const btRigidBody*> _originals;
    std::vector<btRigidBody*> _clones;
    std::vector<std::unique_ptr<btRigidBody>> _bodies;
    std::vector<std::unique_ptr<btCollisionObject>> _statics;
    std::vector<std::unique_ptr<btTypedConstraint>> _joints;
    std::vector<Bullet> _bullets;
    std::vector<const btRigidBody*> _targets;
    std::size_t _strikes = 0;
};

double Median(std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

double Microseconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

void RagdollsAndBulletsThroughTheGame(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "stillshot-ragdoll-bench";
    std::filesystem::create_directories(folder);

    std::vector<double> gameTimes(MeasuredSteps);
    std::vector<double> bulletTimes(MeasuredSteps);
    double gameMedian = 0.0;
    double bulletMedian = 0.0;
    double gameNew = 0.0;
    double gameBlocks = 0.0;
    double bulletBlocks = 0.0;
    double gameStrikes = 0.0;
    double bulletStrikes = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<GameSide>(folder);
        if (!game->Loaded()) {
            state.SkipWithError(game->Errors().c_str());
            break;
        }
        BulletAlone bullet(game->NativeWorld(), game->Settings(), game->Targets());
        // Both sides have made their first two steps' firings: the clone goes on from the third.
        int bulletSteps = 2;
        for (int i = 0; i < WarmUpSteps; ++i) {
            game->Step();
            bullet.Step(bulletSteps++);
        }
        state.ResumeTiming();

        const std::size_t gameStrikesBefore = game->Strikes();
        const std::size_t bulletStrikesBefore = bullet.Strikes();
        std::size_t gameNewCount = 0;
        std::size_t gameBlockCount = 0;
        std::size_t bulletBlockCount = 0;
        for (std::size_t i = 0; i < MeasuredSteps; ++i) {
            const std::size_t newBefore = testing_support::HeapAllocations();
            const std::size_t blocksBefore = testing_support::BulletBlocks();
            const auto gameStart = std::chrono::steady_clock::now();
            game->Step();
            const auto gameEnd = std::chrono::steady_clock::now();
            gameNewCount += testing_support::HeapAllocations() - newBefore;
            const std::size_t blocksBetween = testing_support::BulletBlocks();
            gameBlockCount += blocksBetween - blocksBefore;
            const auto bulletStart = std::chrono::steady_clock::now();
            bullet.Step(bulletSteps++);
            const auto bulletEnd = std::chrono::steady_clock::now();
            bulletBlockCount += testing_support::BulletBlocks() - blocksBetween;
            gameTimes[i] = Microseconds(gameStart, gameEnd);
            bulletTimes[i] = Microseconds(bulletStart, bulletEnd);
        }

        gameMedian += Median(gameTimes);
        bulletMedian += Median(bulletTimes);
        gameNew += static_cast<double>(gameNewCount) / MeasuredSteps;
        gameBlocks += static_cast<double>(gameBlockCount) / MeasuredSteps;
        bulletBlocks += static_cast<double>(bulletBlockCount) / MeasuredSteps;
        gameStrikes += static_cast<double>(game->Strikes() - gameStrikesBefore) / MeasuredSteps;
        bulletStrikes += static_cast<double>(bullet.Strikes() - bulletStrikesBefore) / MeasuredSteps;
        ++runs;
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    if (runs > 0) {
        state.counters["game_us_per_step"] = gameMedian / runs;
        state.counters["bullet_us_per_step"] = bulletMedian / runs;
        state.counters["ratio"] = gameMedian / bulletMedian;
        state.counters["game_new_per_step"] = gameNew / runs;
        state.counters["game_bullet_blocks_per_step"] = gameBlocks / runs;
        state.counters["bullet_blocks_per_step"] = bulletBlocks / runs;
        // Both sides strike as often: 20 shots per 0.05 s (100 steps) are 0.2 a step at most.
        state.counters["game_strikes_per_step"] = gameStrikes / runs;
        state.counters["bullet_strikes_per_step"] = bulletStrikes / runs;
    }
}

BENCHMARK(RagdollsAndBulletsThroughTheGame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
