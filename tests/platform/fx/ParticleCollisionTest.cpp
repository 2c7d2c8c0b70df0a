/*
 * Fires four particles at a box collider and checks what the contact leaves behind: events on the
 * effect, calls to the behaviours on both sides, and changed particles. The fixture builds the box
 * and a stopped effect; Launch emits particles and gives them chosen velocities, and frames of 0.1
 * s then carry them to the face. After that a test asks the effect for the events of one object
 * and reads the ContactLogs, which gather names for the whole test.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/fx/ParticleEffect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "support/TestEngine.h"

namespace {

using platform::Particle;
using platform::ParticleCollisionEvent;
using platform::ParticleEffect;
using platform::Vec3;
using testing_support::TestEngine;

constexpr float Eps = 1e-3f;

// Writes the name of the other side of each particle contact.
class ContactLog : public platform::Behaviour {
public:
    std::vector<std::string> others;
    void OnParticleContact(platform::SceneObject& other) override { others.push_back(other.Name()); }
};

// A static 2 × 2 × 2 box centred at z = 5 (its near face at z = 4), and a spray at the origin aimed at
// it along +z. Particles fly at 12 units a second, so the fourth frame of 0.1 s crosses the face.
class Spray : public ::testing::Test {
protected:
    Spray()
        : box(world.Create("Box")),
          spray(world.Create("Spray")),
          boxLog(box.AddComponent<ContactLog>()),
          effect(spray.AddComponent<ParticleEffect>()),
          sprayLog(spray.AddComponent<ContactLog>()) {
        box.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
        box.GetTransform().SetLocalScale({2.0f, 2.0f, 2.0f});
        // The layer that the mask test leaves out with 1u << 9.
        box.SetLayer(9);
        box.AddComponent<platform::BoxCollider>();
        // A new effect starts emitting on its own; stopped here, it holds only what Launch emits.
        effect.Stop();
        effect.SetConeAngle(0.0f);
        effect.SetStartSpeed({12.0f, 12.0f});
        effect.SetStartLifetime({2.0f, 2.0f});
        effect.SetCollisionEnabled(true);
        effect.SetColliderForce(7.5f);
    }

    // Four particles at the origin with these velocities.
    void Launch(const std::array<Vec3, 4>& velocities) {
        // Emission fills in position and lifetime, and only the velocity is replaced before the
        // particles are written back. The effect must be empty beforehand: a four-element array
        // receives the first particles of the list, which would otherwise be older ones.
        effect.Emit(4);
        std::array<Particle, 4> particles{};
        effect.GetParticles(particles);
        for (std::size_t i = 0; i < 4; ++i) {
            particles[i].velocity = velocities[i];
        }
        effect.SetParticles(particles);
    }

    std::vector<Particle> Read() const {
        // GetParticles fills the space it is given and does not grow it, so the vector needs its
        // full size first.
        std::vector<Particle> particles(static_cast<std::size_t>(effect.ParticleCount()));
        effect.GetParticles(particles);
        return particles;
    }

    // Members are initialised in this order, whatever order the constructor lists: the world has
    // to exist before it creates objects, and the objects before they take components.
    TestEngine world;
    platform::SceneObject& box;
    platform::SceneObject& spray;
    ContactLog& boxLog;
    ParticleEffect& effect;
    ContactLog& sprayLog;
};

TEST_F(Spray, ParticlesAimedAtABoxGiveContactEventsOnItWithTheirVelocities) {
    const std::array<Vec3, 4> velocities = {Vec3{0, 0, 12}, Vec3{1, 0, 12}, Vec3{0, 1, 12}, Vec3{-1, -1, 12}};
    Launch(velocities);
    // Three steps of 1.2 units reach z = 3.6, still short of the face at 4.
    world.Frames(3, 0.1);
    std::vector<ParticleCollisionEvent> events;
    EXPECT_EQ(effect.GetCollisionEvents(box, events), 0);
    EXPECT_TRUE(boxLog.others.empty());

    // This step runs from z = 3.6 to 4.8 and so crosses the face.
    world.Frames(1, 0.1);
    ASSERT_EQ(effect.GetCollisionEvents(box, events), 4);
    ASSERT_EQ(events.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The event carries the velocity of arrival, although the particle itself has already been
        // turned round.
        EXPECT_EQ(events[i].velocity, velocities[i]) << i;
        // Where the straight path meets the near face.
        const Vec3 expected = velocities[i] * (4.0f / 12.0f);
        // A third of a second of flight: {1, 0, 12} meets the face at (0.33, 0, 4), well within
        // its edges at ±1.
        EXPECT_NEAR(glm::distance(events[i].intersection, expected), 0.0f, 0.05f) << i;
        // The normal points out of the box, back towards the spray.
        EXPECT_NEAR(glm::distance(events[i].normal, Vec3{0, 0, -1}), 0.0f, Eps) << i;
    }
    EXPECT_EQ(effect.ColliderForce(), 7.5f);
    // Both sides are told once for the step, each with the other's object.
    EXPECT_EQ(boxLog.others, (std::vector<std::string>{"Spray"}));
    EXPECT_EQ(sprayLog.others, (std::vector<std::string>{"Box"}));
    // Nothing touched the effect's own object.
    EXPECT_EQ(effect.GetCollisionEvents(spray, events), 0);
    // The vector still held the four events of the earlier call, so a query without contacts
    // empties it.
    EXPECT_TRUE(events.empty());

    // Bounced back (elastic by default), they fly away: the next step has no contact.
    world.Frames(1, 0.1);
    // Events belong to the latest step alone; the four of the step before are gone.
    EXPECT_EQ(effect.GetCollisionEvents(box, events), 0);
    for (const Particle& particle : Read()) {
        EXPECT_LT(particle.velocity.z, 0.0f);
        EXPECT_LT(particle.position.z, 4.0f);
    }
    EXPECT_EQ(boxLog.others.size(), 1u);
}

TEST_F(Spray, TheResponseBouncesDampensOrKillsAsSet) {
    struct Case {
        const char* name;
        float dampen;
        float bounce;
        float lifetimeLoss;
        bool survives;
        Vec3 velocity;  // after the contact, of a particle that arrived at (1.5, 0, 12)
        float remaining;
    };
    // Traced for "soft": dampen 0.5 halves the whole velocity to (0.75, 0, 6), and bounce 0.5
    // halves and reverses the part along the normal, giving z = -3. Four frames leave 2.0 - 0.4 =
    // 1.6 s of life. The loss is a share of the start lifetime, not of what remains: "worn" gives
    // 1.6 - 0.25 × 2.0 = 1.1, and a loss of 1 takes the full 2.0 and kills.
    const Case cases[] = {
        {"elastic", 0.0f, 1.0f, 0.0f, true, {1.5f, 0, -12}, 1.6f},
        {"soft", 0.5f, 0.5f, 0.0f, true, {0.75f, 0, -3}, 1.6f},
        {"worn", 0.0f, 1.0f, 0.25f, true, {1.5f, 0, -12}, 1.1f},
        {"killed", 0.0f, 1.0f, 1.0f, false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        // Removes the survivors of the previous case, which Launch would otherwise pick up in
        // place of the new particles.
        effect.Clear();
        effect.SetCollisionResponse(c.dampen, c.bounce, c.lifetimeLoss);
        const Vec3 arriving{1.5f, 0.0f, 12.0f};
        Launch({arriving, arriving, arriving, arriving});
        world.Frames(4, 0.1);
        std::vector<ParticleCollisionEvent> events;
        // Holds for "killed" too: a particle that dies of its contact still leaves an event.
        EXPECT_EQ(effect.GetCollisionEvents(box, events), 4) << c.name;
        const std::vector<Particle> particles = Read();
        ASSERT_EQ(particles.size(), c.survives ? 4u : 0u) << c.name;
        if (c.survives) {
            EXPECT_NEAR(glm::distance(particles[0].velocity, c.velocity), 0.0f, Eps) << c.name;
            EXPECT_NEAR(particles[0].remainingLifetime, c.remaining, Eps) << c.name;
            EXPECT_LT(particles[0].position.z, 4.0f) << c.name;
        }
    }
}

TEST_F(Spray, ParticlesPassWhatTheirLayersOrTriggersDoNotStop) {
    struct Case {
        const char* name;
        platform::LayerMask layers;
        bool trigger;
    };
    // The first mask has every bit set but the box's own layer; the second admits all layers, so
    // only the trigger flag can let the particles through.
    const Case cases[] = {
        {"layer left out of the mask", platform::LayerMask{~(1u << 9)}, false},
        {"trigger collider", platform::LayerMask::All(), true},
    };
    for (const Case& c : cases) {
        effect.Clear();
        // Mask and trigger flag are both set anew in each case, so neither carries over into the
        // next.
        effect.SetCollisionLayers(c.layers);
        box.GetComponent<platform::BoxCollider>()->SetTrigger(c.trigger);
        Launch({Vec3{0, 0, 12}, Vec3{0, 0, 12}, Vec3{0, 0, 12}, Vec3{0, 0, 12}});
        // Six steps of 1.2 units reach z = 7.2, past the far face at 6, so a particle stuck inside
        // the box would be noticed.
        world.Frames(6, 0.1);
        std::vector<ParticleCollisionEvent> events;
        EXPECT_EQ(effect.GetCollisionEvents(box, events), 0) << c.name;
        EXPECT_TRUE(boxLog.others.empty()) << c.name;
        EXPECT_GT(Read()[0].position.z, 6.0f) << c.name;
    }
}

TEST_F(Spray, ABodyAboveTheColliderAndOnlyLiveBehavioursHearOfTheContact) {
    // In place of the box, a crate whose collider sits on a child of a kinematic body.
    box.SetActive(false);
    platform::SceneObject& rig = world.Create("Rig");
    // Kinematic, so gravity does not pull the rig and its crate out of the line of flight.
    rig.AddComponent<platform::RigidBody>().SetKinematic(true);
    ContactLog& rigLog = rig.AddComponent<ContactLog>();
    platform::SceneObject& crate = world.Create("Crate", &rig);
    crate.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
    crate.GetTransform().SetLocalScale({2.0f, 2.0f, 2.0f});
    crate.AddComponent<platform::BoxCollider>();
    ContactLog& crateLog = crate.AddComponent<ContactLog>();
    // Disables only the listener. The effect beside it goes on colliding, as the events below
    // show.
    sprayLog.SetEnabled(false);

    Launch({Vec3{0, 0, 12}, Vec3{0, 0, 12}, Vec3{0, 0, 12}, Vec3{0, 0, 12}});
    world.Frames(4, 0.1);
    std::vector<ParticleCollisionEvent> events;
    // The same four contacts are found under the object with the collider and under the one with
    // the body above it.
    EXPECT_EQ(effect.GetCollisionEvents(crate, events), 4);
    EXPECT_EQ(effect.GetCollisionEvents(rig, events), 4);
    EXPECT_EQ(crateLog.others, (std::vector<std::string>{"Spray"}));
    EXPECT_EQ(rigLog.others, (std::vector<std::string>{"Spray"}));
    EXPECT_TRUE(sprayLog.others.empty());
}

}  // namespace
