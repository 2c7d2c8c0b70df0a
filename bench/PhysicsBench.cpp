// The physics layer against Bullet alone: 20 ragdolls of 11 bones (hinges at knees and elbows, cone
// twists elsewhere, as Bullet's own ragdolls are built) falling onto a floor, and 20 fast projectiles
// re-fired on a schedule so that contacts never settle, stepped at 0.0005 s (the combat step). Each
// run builds the scene through the layer, then clones the same Bullet bodies and joints into a plain
// Bullet world, and steps both from the same start, interleaved step by step: the layer through
// PhysicsWorld::OnPhysicsStep (its poses, sweeps, write-back and contact report included), Bullet
// through stepSimulation with its own continuous detection on the projectiles. It reports the median
// microseconds per step of each, their ratio and the layer's share on top, and the allocations per
// step in the steady state after a warm-up in which the ragdolls have fallen and every projectile has
// struck many times: the layer's own (operator new), and Bullet's (its allocator) on either side.
// Bullet's arrays (pairs, islands, solver rows) grow to the scene's high-water mark and then stay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "BulletCopies.h"
#include "app/GameEngine.h"
#include "platform/engine/Engine.h"
#include "platform/io/JsonFile.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "support/HeapAllocations.h"

namespace {

using platform::Json;

constexpr int Ragdolls = 20;
constexpr float StepLength = 0.0005f;
// The ragdolls land after about 900 steps and the projectiles strike about 70 after each firing. The
// warm-up of 3 s lets the fallen ragdolls settle and the solver's arrays reach their high-water mark.
constexpr int WarmUpSteps = 6000;
constexpr int MeasuredSteps = 400;  // 0.2 s of combat time
constexpr float Thrust = 4000.0f;   // units per second squared, along +z
constexpr float ProjectileRadius = 0.05f;
// Each projectile goes back to its start, at rest, every this many steps, the projectiles in turn.
constexpr int RefireSteps = 100;
constexpr int RefireStagger = 5;

bool RefiresAt(int step, int projectile) {
    return (step + projectile * RefireStagger) % RefireSteps == 0;
}

Json Bone(const char* name, Json position, float radius, float height, int direction, bool kinematic,
          const Json& joint, Json children = Json::array()) {
    Json components = Json::array(
        {{{"type", "RigidBody"}, {"_mass", 3.0}, {"_isKinematic", kinematic}},
         {{"type", "CapsuleCollider"}, {"_radius", radius}, {"_height", height}, {"_direction", direction}}});
    if (!joint.is_null()) {
        components.push_back(joint);
    }
    return {{"id", name},
            {"name", name},
            {"layer", 10},
            {"position", std::move(position)},
            {"components", std::move(components)},
            {"children", std::move(children)}};
}

Json Joint(const std::string& connected, Json anchor, Json axis, Json swing, float low, float high,
           float swing1, float swing2) {
    return {{"type", "CharacterJoint"},       {"_connectedBody", "#" + connected},
            {"_anchor", std::move(anchor)},   {"_axis", std::move(axis)},
            {"_swingAxis", std::move(swing)}, {"_lowTwistLimit", low},
            {"_highTwistLimit", high},        {"_swing1Limit", swing1},
            {"_swing2Limit", swing2},         {"_enableProjection", true}};
}

Json Hinge(const std::string& connected, Json anchor, Json axis, float low, float high) {
    return {{"type", "HingeJoint"},
            {"_connectedBody", "#" + connected},
            {"_anchor", std::move(anchor)},
            {"_axis", std::move(axis)},
            {"_useLimits", true},
            {"_lowLimit", low},
            {"_highLimit", high}};
}

// One character of 11 capsule bones, standing with its pelvis one unit up. Ids hold for the whole
// file, so each character's carry its own prefix.
Json Character(int index, float x, float z, bool kinematic) {
    const std::string p = "c" + std::to_string(index) + "_";
    auto bone = [&](const char* name, Json position, float radius, float height, int direction,
                    const Json& joint, Json children = Json::array()) {
        Json made =
            Bone(name, std::move(position), radius, height, direction, kinematic, joint, std::move(children));
        made["id"] = p + name;
        return made;
    };
    auto arm = [&](int side) {
        const float s = static_cast<float>(side);
        const char* upper = side < 0 ? "UpperArmL" : "UpperArmR";
        const char* lower = side < 0 ? "LowerArmL" : "LowerArmR";
        return bone(upper, {0.33f * s, 0.12f, 0.0f}, 0.05f, 0.3f, 0,
                    Joint(p + "Spine", {-0.15f * s, 0, 0}, {s, 0, 0}, {0, 0, 1}, -70, 10, 60, 40),
                    Json::array({bone(lower, {0.3f * s, 0.0f, 0.0f}, 0.045f, 0.3f, 0,
                                      Hinge(p + upper, {-0.15f * s, 0, 0}, {0, 1, 0}, 0, 140))}));
    };
    auto leg = [&](int side) {
        const float s = static_cast<float>(side);
        const char* thigh = side < 0 ? "ThighL" : "ThighR";
        const char* shin = side < 0 ? "ShinL" : "ShinR";
        return bone(thigh, {0.1f * s, -0.3f, 0.0f}, 0.07f, 0.5f, 1,
                    Joint(p + "Pelvis", {0, 0.22, 0}, {0, 1, 0}, {1, 0, 0}, -20, 20, 70, 30),
                    Json::array({bone(shin, {0.0f, -0.45f, 0.0f}, 0.06f, 0.45f, 1,
                                      Hinge(p + thigh, {0, 0.225, 0}, {1, 0, 0}, 0, 140))}));
    };
    Json head = bone("Head", {0.0f, 0.35f, 0.0f}, 0.1f, 0.26f, 1,
                     Joint(p + "Spine", {0, -0.13, 0}, {0, 1, 0}, {0, 0, 1}, -40, 40, 30, 30));
    Json spine = bone("Spine", {0.0f, 0.3f, 0.0f}, 0.13f, 0.4f, 1,
                      Joint(p + "Pelvis", {0, -0.15, 0}, {0, 1, 0}, {0, 0, 1}, -20, 20, 25, 25),
                      Json::array({std::move(head), arm(-1), arm(1)}));
    Json pelvis = bone("Pelvis", {0.0f, 1.0f, 0.0f}, 0.12f, 0.36f, 0, Json(),
                       Json::array({std::move(spine), leg(-1), leg(1)}));
    return {{"name", "Character" + std::to_string(index)},
            {"position", {x, 0.0f, z}},
            {"children", Json::array({std::move(pelvis)})}};
}

platform::Vec3 ProjectileStart(int index) {
    // Low enough to strike the shins of a standing ragdoll and the bones of a fallen one.
    return {3.0f * static_cast<float>(index % 5), 0.2f, 3.0f * static_cast<float>(index / 5) - 2.5f};
}

Json Projectile(int index) {
    const platform::Vec3 start = ProjectileStart(index);
    return {{"name", "Projectile" + std::to_string(index)},
            {"position", {start.x, start.y, start.z}},
            {"components", Json::array({{{"type", "RigidBody"},
                                         {"_mass", 0.01},
                                         {"_useGravity", false},
                                         {"_collisionDetection", "ContinuousDynamic"}},
                                        {{"type", "SphereCollider"}, {"_radius", ProjectileRadius}}})}};
}

Json Scene(bool kinematic) {
    Json objects = Json::array({{{"name", "Floor"},
                                 {"position", {6.0f, -0.5f, 4.5f}},
                                 {"scale", {40.0f, 1.0f, 40.0f}},
                                 {"components", Json::array({{{"type", "BoxCollider"}}})}}});
    for (int i = 0; i < Ragdolls; ++i) {
        const float x = 3.0f * static_cast<float>(i % 5);
        const float z = 3.0f * static_cast<float>(i / 5);
        objects.push_back(Character(i, x, z, kinematic));
        objects.push_back(Projectile(i));
    }
    return {{"name", "Physics bench"}, {"objects", std::move(objects)}};
}

// The same bodies and joints in a Bullet world of the same configuration, without the layer.
class BulletAlone {
public:
    explicit BulletAlone(btDiscreteDynamicsWorld& source)
        : _dispatcher(&_configuration), _world(&_dispatcher, &_broadphase, &_solver, &_configuration) {
        _world.setGravity(source.getGravity());
        _world.setForceUpdateAllAabbs(false);
        _world.getSolverInfo().m_numIterations = source.getSolverInfo().m_numIterations;
        std::unordered_map<const btCollisionObject*, btRigidBody*> clones;
        btCollisionObjectArray& objects = source.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject& object = *objects[i];
            if (const btRigidBody* body = btRigidBody::upcast(&object)) {
                clones[&object] = Clone(*body);
            } else {
                auto copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(const_cast<btCollisionShape*>(object.getCollisionShape()));
                copy->setWorldTransform(object.getWorldTransform());
                copy->setCollisionFlags(object.getCollisionFlags());
                _world.addCollisionObject(copy.get());
                _statics.push_back(std::move(copy));
            }
        }
        for (int i = 0; i < source.getNumConstraints(); ++i) {
            const btTypedConstraint& joint = *source.getConstraint(i);
            _joints.push_back(bench::CopyJoint(joint, *clones.at(&joint.getRigidBodyA()),
                                               *clones.at(&joint.getRigidBodyB())));
            _world.addConstraint(_joints.back().get(), true);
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
        for (std::size_t i = 0; i < _projectiles.size(); ++i) {
            btRigidBody& projectile = *_projectiles[i].body;
            if (RefiresAt(step, static_cast<int>(i))) {
                projectile.setWorldTransform(_projectiles[i].start);
                projectile.setInterpolationWorldTransform(_projectiles[i].start);
                projectile.setLinearVelocity(btVector3(0, 0, 0));
                projectile.setAngularVelocity(btVector3(0, 0, 0));
                projectile.activate(true);
            }
            projectile.setLinearVelocity(projectile.getLinearVelocity() +
                                         btVector3(0, 0, Thrust * StepLength));
        }
        _world.stepSimulation(StepLength, 0);
    }

private:
    struct Projectile {
        btRigidBody* body;
        btTransform start;
    };

    btRigidBody* Clone(const btRigidBody& body) {
        std::unique_ptr<btRigidBody> copy = bench::CopyBody(body);
        _world.addRigidBody(copy.get());
        copy->setGravity(body.getGravity());
        copy->forceActivationState(body.getActivationState());
        if (body.getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            // Bullet's own continuous detection, as a Bullet user would set it for a projectile.
            copy->setCcdMotionThreshold(ProjectileRadius);
            copy->setCcdSweptSphereRadius(ProjectileRadius);
            _projectiles.push_back({copy.get(), copy->getWorldTransform()});
        }
        _bodies.push_back(std::move(copy));
        return _bodies.back().get();
    }

    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    std::vector<std::unique_ptr<btRigidBody>> _bodies;
    std::vector<std::unique_ptr<btCollisionObject>> _statics;
    std::vector<std::unique_ptr<btTypedConstraint>> _joints;
    std::vector<Projectile> _projectiles;
};

double Median(std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

void PhysicsStepOfRagdollsAndProjectiles(benchmark::State& state) {
    const bool kinematic = state.range(0) != 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "stillshot-physics-bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path sceneFile = folder / "Scene.json";
    std::ofstream(sceneFile) << Scene(kinematic).dump();

    std::vector<double> layerTimes(MeasuredSteps);
    std::vector<double> bulletTimes(MeasuredSteps);
    double layerMedian = 0.0;
    double bulletMedian = 0.0;
    double layerNew = 0.0;
    double layerBlocks = 0.0;
    double bulletBlocks = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::EngineSettings settings;
        settings.prefsFile = folder / "prefs.json";
        settings.logToStandardError = false;
        auto engine = app::MakeGameEngine(std::move(settings));
        engine->GetTime().SetFixedDeltaTime(StepLength);
        platform::LoadErrors errors;
        if (!engine->Scenes().LoadFileNow(sceneFile, errors)) {
            state.SkipWithError(errors.Format().c_str());
            break;
        }
        platform::PhysicsWorld& physics = platform::Physics(*engine);
        std::vector<platform::RigidBody*> projectiles;
        for (platform::RigidBody* body : engine->FindComponents<platform::RigidBody>()) {
            if (body->DetectionMode() == platform::CollisionDetectionMode::ContinuousDynamic) {
                projectiles.push_back(body);
            }
        }
        int layerSteps = 0;
        auto layerStep = [&] {
            for (std::size_t i = 0; i < projectiles.size(); ++i) {
                platform::RigidBody& projectile = *projectiles[i];
                if (RefiresAt(layerSteps, static_cast<int>(i))) {
                    projectile.Object().GetTransform().SetPosition(ProjectileStart(static_cast<int>(i)));
                    projectile.SetVelocity(platform::Vec3(0.0f));
                    projectile.SetAngularVelocity(platform::Vec3(0.0f));
                }
                projectile.AddForce({0.0f, 0.0f, Thrust * StepLength}, platform::ForceMode::VelocityChange);
            }
            physics.OnPhysicsStep(StepLength);
            ++layerSteps;
        };
        // The scene's joints take hold at the first step, before the clone is made.
        layerStep();
        BulletAlone bullet(physics.NativeWorld());
        int bulletSteps = 1;
        for (int i = 0; i < WarmUpSteps; ++i) {
            layerStep();
            bullet.Step(bulletSteps++);
        }
        state.ResumeTiming();

        std::size_t layerNewCount = 0;
        std::size_t layerBlockCount = 0;
        std::size_t bulletBlockCount = 0;
        for (int i = 0; i < MeasuredSteps; ++i) {
            const std::size_t newBefore = testing_support::HeapAllocations();
            const std::size_t blocksBefore = testing_support::BulletBlocks();
            const auto layerStart = std::chrono::steady_clock::now();
            layerStep();
            const auto layerEnd = std::chrono::steady_clock::now();
            layerNewCount += testing_support::HeapAllocations() - newBefore;
            const std::size_t blocksBetween = testing_support::BulletBlocks();
            layerBlockCount += blocksBetween - blocksBefore;
            const auto bulletStart = std::chrono::steady_clock::now();
            bullet.Step(bulletSteps++);
            const auto bulletEnd = std::chrono::steady_clock::now();
            bulletBlockCount += testing_support::BulletBlocks() - blocksBetween;
            layerTimes[static_cast<std::size_t>(i)] =
                std::chrono::duration<double, std::micro>(layerEnd - layerStart).count();
            bulletTimes[static_cast<std::size_t>(i)] =
                std::chrono::duration<double, std::micro>(bulletEnd - bulletStart).count();
        }

        layerMedian += Median(layerTimes);
        bulletMedian += Median(bulletTimes);
        layerNew += static_cast<double>(layerNewCount) / MeasuredSteps;
        layerBlocks += static_cast<double>(layerBlockCount) / MeasuredSteps;
        bulletBlocks += static_cast<double>(bulletBlockCount) / MeasuredSteps;
        ++runs;
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    if (runs > 0) {
        state.counters["layer_us_per_step"] = layerMedian / runs;
        state.counters["bullet_us_per_step"] = bulletMedian / runs;
        state.counters["ratio"] = layerMedian / bulletMedian;
        state.counters["layer_share_pct"] = 100.0 * (layerMedian - bulletMedian) / bulletMedian;
        state.counters["layer_new_per_step"] = layerNew / runs;
        state.counters["layer_bullet_blocks_per_step"] = layerBlocks / runs;
        state.counters["bullet_blocks_per_step"] = bulletBlocks / runs;
    }
}

BENCHMARK(PhysicsStepOfRagdollsAndProjectiles)
    ->ArgName("kinematic")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
