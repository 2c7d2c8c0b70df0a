// The game's ragdolls and bullets against Bullet alone: 20 characters (the humanoid template below a
// character) killed at the start and falling onto a floor, and 20 bullets of the shipped template
// from a BulletPool, re-fired on a schedule so that contacts never settle, at 0.0005 s (the combat
// step). The game side runs the engine's whole frame, one physics step a frame: the bullets' flight
// routines, the body parts' contact handling (the kill, a hit effect from a HitEffectPool, the
// bullet's vanishing and the push on the bone), the particles and trails. Bullet alone steps the same
// bones and joints (cloned from the game's world once the ragdolls are live) and bullets of the same
// shape, mass and thrust; a Bullet user's contact handling pushes the bone struck and takes the
// bullet out of the world until it is fired again. Both are timed step by step, interleaved, after a
// warm-up in which the bodies have fallen, every bullet has struck many times and the pools and
// Bullet's arrays have reached their high-water marks. Reported: the median microseconds per step of
// each, their ratio, and the heap allocations per step after the warm-up (operator new and Bullet's
// allocator) on either side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "AllocationCounter.h"
#include "BulletCopies.h"
#include "app/GameEngine.h"
#include "characters/Character.h"
#include "platform/engine/Engine.h"
#include "platform/io/JsonFile.h"
#include "platform/physics/PhysicsWorld.h"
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

bool RefiresAt(int step, int bullet) {
    return (step + bullet * RefireStagger) % RefireSteps == 0;
}

platform::Vec3 CharacterPosition(int index) {
    return {3.0f * static_cast<float>(index % 5), 0.0f, 3.0f * static_cast<float>(index / 5)};
}

// 2.5 units in front of its character, low enough to strike its shins while it falls and its
// bones once it lies on the floor; the bullet flies along +z.
platform::Vec3 BulletStart(int index) {
    return CharacterPosition(index) + platform::Vec3(0.0f, 0.2f, -2.5f);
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
         {"scale", {40.0f, 1.0f, 40.0f}},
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
        Step();
    }

    bool Loaded() const { return _loaded; }
    std::string Errors() const { return _errors.Format(); }
    btDiscreteDynamicsWorld& NativeWorld() { return platform::Physics(*_engine).NativeWorld(); }

    void Step() {
        for (std::size_t i = 0; i < _bullets.size(); ++i) {
            if (RefiresAt(_steps, static_cast<int>(i))) {
                Fire(static_cast<game::BulletProjectile&>(*_bullets[i]), BulletStart(static_cast<int>(i)));
            }
        }
        _engine->Tick(StepLength);
        ++_steps;
    }

private:
    // What a BulletFiring does with one bullet, at a muzzle of its own. A BulletFiring only takes
    // bullets at rest from the pool; one still in flight ends its flight first, as a strike ends it
    // (switched off, then given its resting physics).
    // Re-fired in flight it would keep its speed and gain a shot's worth more with every firing
    // (thousands of units per second after a few seconds, sweeping metres a step past the bodies),
    // where Bullet alone starts each shot from rest.
    static void Fire(game::BulletProjectile& bullet, platform::Vec3 muzzle) {
        if (bullet.Object().ActiveSelf()) {
            bullet.Flight()->Stop();
            bullet.Object().SetActive(false);
            bullet.PhysicsActivity(false);
        }
        bullet.Object().SetActive(true);
        bullet.GetTransform().SetPositionAndRotation(muzzle, platform::math::Identity());
        bullet.SetProjectileSettings(BulletLifetime, ImpactForce);
        bullet.SetScalesSettings(1.0f, 1.0f, 0.0f, 1.0f);
        bullet.Shoot(ShootForce);
    }

    std::unique_ptr<platform::Engine> _engine;
    platform::LoadErrors _errors;
    bool _loaded = false;
    std::vector<game::Projectile*> _bullets;
    int _steps = 0;
};

// The same bones and joints in a Bullet world of the same configuration, and bullets of the same
// kind, handled as a Bullet user would: a contact pushes the bone and takes the bullet out.
class BulletAlone {
public:
    explicit BulletAlone(btDiscreteDynamicsWorld& source)
        : _dispatcher(&_configuration),
          _world(&_dispatcher, &_broadphase, &_solver, &_configuration),
          _bulletShape(BulletRadius, BulletHeight - 2.0f * BulletRadius) {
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
        for (int i = 0; i < Characters; ++i) {
            AddBullet(BulletStart(i));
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
                Fire(bullet);
            }
            if (bullet.flying) {
                bullet.body->setLinearVelocity(bullet.body->getLinearVelocity() +
                                               btVector3(0, 0, ShootForce * StepLength));
            }
        }
        _world.stepSimulation(StepLength, 0);
        HandleHits();
    }

private:
    struct Bullet {
        btRigidBody* body;
        btTransform start;
        bool flying;
    };

    static constexpr int BulletTag = 1;

    void CloneBodies(btDiscreteDynamicsWorld& source) {
        btCollisionObjectArray& objects = source.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject& object = *objects[i];
            if ((object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0) {
                continue;  // the bullets at rest in the pool, kinematic triggers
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

    void AddBullet(platform::Vec3 start) {
        btVector3 inertia;
        _bulletShape.calculateLocalInertia(BulletMass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(BulletMass, nullptr, &_bulletShape, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(start.x, start.y, start.z));
        auto body = std::make_unique<btRigidBody>(info);
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
        body->setCcdMotionThreshold(BulletRadius);
        body->setCcdSweptSphereRadius(BulletRadius);
        body->setUserIndex(BulletTag);
        body->forceActivationState(DISABLE_DEACTIVATION);
        _bullets.push_back({body.get(), info.m_startWorldTransform, false});
        _bodies.push_back(std::move(body));
    }

    void Fire(Bullet& bullet) {
        if (!bullet.flying) {
            _world.addRigidBody(bullet.body);
            bullet.flying = true;
        }
        bullet.body->setWorldTransform(bullet.start);
        bullet.body->setInterpolationWorldTransform(bullet.start);
        bullet.body->setLinearVelocity(btVector3(0, 0, 0));
        bullet.body->setAngularVelocity(btVector3(0, 0, 0));
    }

    // A bullet that touched anything leaves the world; a bone it touched takes its push.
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
            auto* bone = const_cast<btRigidBody*>(btRigidBody::upcast(other));
            if (bone != nullptr && bone->getInvMass() > 0.0f) {
                const btVector3 velocity = btRigidBody::upcast(bullet)->getLinearVelocity();
                if (velocity.length2() > 0.0f) {
                    bone->applyCentralImpulse(velocity.normalized() * ImpactForce);
                    bone->activate(true);
                }
            }
            _pendingRemoval.push_back(const_cast<btRigidBody*>(btRigidBody::upcast(bullet)));
        }
        for (btRigidBody* body : _pendingRemoval) {
            for (Bullet& bullet : _bullets) {
                if (bullet.body == body && bullet.flying) {
                    _world.removeRigidBody(body);
                    bullet.flying = false;
                }
            }
        }
        _pendingRemoval.clear();
    }

    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    btCapsuleShapeZ _bulletShape;
    std::vector<const btRigidBody*> _originals;
    std::vector<btRigidBody*> _clones;
    std::vector<std::unique_ptr<btRigidBody>> _bodies;
    std::vector<std::unique_ptr<btCollisionObject>> _statics;
    std::vector<std::unique_ptr<btTypedConstraint>> _joints;
    std::vector<Bullet> _bullets;
    std::vector<btRigidBody*> _pendingRemoval;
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
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<GameSide>(folder);
        if (!game->Loaded()) {
            state.SkipWithError(game->Errors().c_str());
            break;
        }
        BulletAlone bullet(game->NativeWorld());
        // Both sides have made their first two steps' firings: the clone goes on from the third.
        int bulletSteps = 2;
        for (int i = 0; i < WarmUpSteps; ++i) {
            game->Step();
            bullet.Step(bulletSteps++);
        }
        state.ResumeTiming();

        std::size_t gameNewCount = 0;
        std::size_t gameBlockCount = 0;
        std::size_t bulletBlockCount = 0;
        for (std::size_t i = 0; i < MeasuredSteps; ++i) {
            const std::size_t newBefore = bench::AllocationCount();
            const std::size_t blocksBefore = bench::BulletBlockCount();
            const auto gameStart = std::chrono::steady_clock::now();
            game->Step();
            const auto gameEnd = std::chrono::steady_clock::now();
            gameNewCount += bench::AllocationCount() - newBefore;
            const std::size_t blocksBetween = bench::BulletBlockCount();
            gameBlockCount += blocksBetween - blocksBefore;
            const auto bulletStart = std::chrono::steady_clock::now();
            bullet.Step(bulletSteps++);
            const auto bulletEnd = std::chrono::steady_clock::now();
            bulletBlockCount += bench::BulletBlockCount() - blocksBetween;
            gameTimes[i] = Microseconds(gameStart, gameEnd);
            bulletTimes[i] = Microseconds(bulletStart, bulletEnd);
        }

        gameMedian += Median(gameTimes);
        bulletMedian += Median(bulletTimes);
        gameNew += static_cast<double>(gameNewCount) / MeasuredSteps;
        gameBlocks += static_cast<double>(gameBlockCount) / MeasuredSteps;
        bulletBlocks += static_cast<double>(bulletBlockCount) / MeasuredSteps;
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
    }
}

BENCHMARK(RagdollsAndBulletsThroughTheGame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
