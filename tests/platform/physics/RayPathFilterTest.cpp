#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayPathFilter.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestEngine.h"

namespace {

using platform::RayPathFilter;
using platform::Vec3;
using testing_support::TestEngine;

struct Segment {
    Vec3 from{0.0f};
    Vec3 to{0.0f};
};

// Segments from a grid of origins over the whole scene and past it, each in one of 26 directions, at
// three lengths: the short hops of slow particles and the long strides of pellets.
std::vector<Segment> Fan() {
    std::vector<Segment> segments;
    const float lengths[] = {0.05f, 0.8f, 3.0f};
    for (float x = -7.0f; x <= 7.0f; x += 1.75f) {
        for (float y = -1.0f; y <= 6.0f; y += 1.4f) {
            for (float z = -7.0f; z <= 7.0f; z += 1.75f) {
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dz = -1; dz <= 1; ++dz) {
                            if (dx == 0 && dy == 0 && dz == 0) {
                                continue;
                            }
                            const Vec3 direction = glm::normalize(Vec3(dx, dy, dz));
                            const float length = lengths[(segments.size() / 26) % 3];
                            const Vec3 from{x, y, z};
                            segments.push_back({from, from + direction * length});
                        }
                    }
                }
            }
        }
    }
    return segments;
}

bool RayMeets(platform::PhysicsWorld& physics, const Segment& segment) {
    const Vec3 step = segment.to - segment.from;
    const float distance = glm::length(step);
    platform::RaycastHit hit;
    return physics.Raycast(segment.from, step / distance, distance, platform::LayerMask::All(), hit,
                           platform::TriggerQuery::Ignore);
}

// A ground slab, two crates, a ball falling from above them (its pose moves past the volume the
// broadphase last gave it) and a kinematic capsule that code carries across the scene between steps.
class Neighbourhood : public ::testing::Test {
protected:
    Neighbourhood() : physics(platform::Physics(*world.engine)) {
        Place("Ground", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f}).AddComponent<platform::BoxCollider>();
        Place("Crate A", {2.0f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f}).AddComponent<platform::BoxCollider>();
        Place("Crate B", {-3.0f, 1.0f, -2.0f}, {2.0f, 2.0f, 1.0f}).AddComponent<platform::BoxCollider>();
        platform::SceneObject& ball = Place("Ball", {2.0f, 5.0f, 1.2f}, {0.6f, 0.6f, 0.6f});
        ball.AddComponent<platform::SphereCollider>();
        ball.AddComponent<platform::RigidBody>().SetVelocity({0.0f, -6.0f, 0.0f});
        carried = &Place("Carried", {-5.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 1.0f});
        carried->AddComponent<platform::CapsuleCollider>();
        carried->AddComponent<platform::RigidBody>().SetKinematic(true);
    }

    platform::SceneObject& Place(const char* name, Vec3 position, Vec3 scale) {
        platform::SceneObject& object = world.Create(name);
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetLocalScale(scale);
        return object;
    }

    TestEngine world;
    platform::PhysicsWorld& physics;
    platform::SceneObject* carried = nullptr;
};

// The filter may let through paths that meet nothing, never hold back one that meets something; and
// it holds back most of those far from every collider, whether a step's paths are gathered together
// or one by one.
TEST_F(Neighbourhood, EveryPathARayMeetsIsLetThroughAndMostPathsInTheOpenAreNot) {
    const std::vector<Segment> segments = Fan();
    RayPathFilter together;
    RayPathFilter alone;
    std::size_t met = 0;
    std::size_t heldBackTogether = 0;
    std::size_t heldBackAlone = 0;
    for (int round = 0; round < 4; ++round) {
        world.Frames(6);
        // Moved by code after the step: the broadphase learns of it at the next step.
        carried->GetTransform().SetPosition({-5.0f + 3.0f * static_cast<float>(round), 1.0f, 4.0f});
        together.Begin();
        for (const Segment& segment : segments) {
            together.Include(segment.from, segment.to);
        }
        together.Gather(physics);
        for (const Segment& segment : segments) {
            alone.Begin();
            alone.Include(segment.from, segment.to);
            alone.Gather(physics);
            const bool throughTogether = together.MayMeet(segment.from, segment.to);
            const bool throughAlone = alone.MayMeet(segment.from, segment.to);
            if (RayMeets(physics, segment)) {
                ++met;
                ASSERT_TRUE(throughTogether && throughAlone)
                    << "round " << round << ": the path from (" << segment.from.x << ", " << segment.from.y
                    << ", " << segment.from.z << ") meets a collider";
            }
            heldBackTogether += throughTogether ? 0 : 1;
            heldBackAlone += throughAlone ? 0 : 1;
        }
    }
    EXPECT_GT(met, 100u);
    EXPECT_GT(heldBackTogether, segments.size() * 4 / 3);
    EXPECT_GT(heldBackAlone, segments.size() * 4 / 3);
}

// A collider the rays do not test (a layer outside their mask, a trigger they ignore) holds back a
// path through it as the open air does; the same collider tested lets it through.
TEST_F(Neighbourhood, CollidersTheRaysSkipHoldBackPathsThroughThem) {
    constexpr int Shelf = 5;
    constexpr int Sensor = 6;
    platform::SceneObject& shelf = Place("Shelf", {0.0f, 4.0f, -6.0f}, {1.0f, 1.0f, 1.0f});
    shelf.SetLayer(Shelf);
    shelf.AddComponent<platform::BoxCollider>();
    platform::SceneObject& sensor = Place("Sensor", {0.0f, 4.0f, 6.0f}, {1.0f, 1.0f, 1.0f});
    sensor.SetLayer(Sensor);
    sensor.AddComponent<platform::BoxCollider>().SetTrigger(true);
    world.Frames(1);
    struct Case {
        Segment path;
        platform::LayerMask layers;
        platform::TriggerQuery triggers;
        bool through;
    };
    const Segment intoShelf{{-1.0f, 4.0f, -6.0f}, {0.0f, 4.0f, -6.0f}};
    const Segment intoSensor{{-1.0f, 4.0f, 6.0f}, {0.0f, 4.0f, 6.0f}};
    const platform::LayerMask withoutShelf{platform::LayerMask::All().bits & ~platform::LayerMask::Only(Shelf).bits};
    const Case cases[] = {
        {intoShelf, platform::LayerMask::All(), platform::TriggerQuery::Ignore, true},
        {intoShelf, withoutShelf, platform::TriggerQuery::Ignore, false},
        {intoSensor, platform::LayerMask::All(), platform::TriggerQuery::Collide, true},
        {intoSensor, platform::LayerMask::All(), platform::TriggerQuery::Ignore, false},
        {intoSensor, platform::LayerMask::Only(Shelf), platform::TriggerQuery::Collide, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        RayPathFilter filter;
        filter.Begin();
        filter.Include(c.path.from, c.path.to);
        filter.Gather(physics, c.layers, c.triggers);
        const Vec3 step = c.path.to - c.path.from;
        platform::RaycastHit hit;
        const bool meets = physics.Raycast(c.path.from, glm::normalize(step), glm::length(step), c.layers, hit,
                                           c.triggers);
        EXPECT_EQ(meets, c.through) << "case " << i;
        EXPECT_EQ(filter.MayMeet(c.path.from, c.path.to), c.through) << "case " << i;
    }
}

// Where the filter cannot vouch for a path, it lets every path through.
TEST_F(Neighbourhood, NonFiniteOrCrowdedNeighbourhoodsLetEveryPathThrough) {
    world.Frames(1);
    const Segment open{{0.0f, 4.0f, -6.0f}, {0.0f, 4.0f, -5.5f}};  // above the ground, away from all
    RayPathFilter filter;
    filter.Begin();
    filter.Include(open.from, open.to);
    filter.Gather(physics);
    ASSERT_FALSE(filter.MayMeet(open.from, open.to));

    filter.Begin();
    filter.Include(open.from, open.to);
    filter.Include({0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f}, open.to);
    filter.Gather(physics);
    EXPECT_TRUE(filter.MayMeet(open.from, open.to));

    for (std::size_t i = 0; i <= RayPathFilter::MaxVolumes; ++i) {
        const float x = -6.0f + 12.0f * static_cast<float>(i) / static_cast<float>(RayPathFilter::MaxVolumes);
        Place("Pebble", {x, 0.05f, 6.5f}, {0.1f, 0.1f, 0.1f}).AddComponent<platform::BoxCollider>();
    }
    world.Frames(1);
    filter.Begin();
    filter.Include(open.from, open.to);
    filter.Include({-6.0f, 0.05f, 6.5f}, {6.0f, 0.05f, 6.5f});  // along the pebbles
    filter.Gather(physics);
    EXPECT_TRUE(filter.MayMeet(open.from, open.to));
}

}  // namespace
