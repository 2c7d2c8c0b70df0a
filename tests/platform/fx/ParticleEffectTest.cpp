/*
 * Checks the life of particles from emission to death, first with effects driven by hand and then
 * with one authored in a scene file. MakeEffect gives a stopped effect with fixed speed and
 * lifetime, so that a test decides when particles appear and can work out where they are. Read
 * copies the live particles out; tests alter the copies, write them back with SetParticles and run
 * frames to see the result. The emission tests set rate, duration and looping on effects of their
 * own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "platform/fx/ParticleEffect.h"
#include "support/TestEngine.h"

namespace {

using platform::FloatRange;
using platform::Particle;
using platform::ParticleEffect;
using platform::Vec3;
using testing_support::TestEngine;

constexpr float Eps = 1e-4f;

// An effect that emits nothing by itself, aimed along `forward` from `position`.
ParticleEffect& MakeEffect(TestEngine& world, Vec3 position, Vec3 forward, float coneAngle = 0.0f) {
    platform::SceneObject& object = world.Create("Effect");
    object.GetTransform().SetPosition(position);
    // Emission goes along the object's own +z axis, so the rotation turns that axis to `forward`.
    object.GetTransform().SetRotation(platform::math::LookRotation(forward));
    ParticleEffect& effect = object.AddComponent<ParticleEffect>();
    // Called before any frame runs, while the effect that began playing when added has emitted
    // nothing yet.
    effect.Stop();
    effect.SetConeAngle(coneAngle);
    // Equal ends make the range a fixed value; the same holds for the lifetime.
    effect.SetStartSpeed({10.0f, 10.0f});
    effect.SetStartLifetime({2.0f, 2.0f});
    return effect;
}

// Sizes the vector by the live count, then trims it to the number actually copied.
std::vector<Particle> Read(const ParticleEffect& effect) {
    std::vector<Particle> particles(static_cast<std::size_t>(effect.ParticleCount()));
    particles.resize(static_cast<std::size_t>(effect.GetParticles(particles)));
    return particles;
}

TEST(ParticleEffect, EmittedParticlesReadBackWithTheirVelocitiesAndTakeWrittenOnes) {
    TestEngine world;
    const Vec3 origin{1.0f, 2.0f, 3.0f};
    const Vec3 forward = glm::normalize(Vec3{1.0f, 0.0f, 1.0f});
    ParticleEffect& effect = MakeEffect(world, origin, forward);
    effect.Emit(4);

    // A caller's array longer than the list: only the live particles are copied.
    std::array<Particle, 8> buffer{};
    ASSERT_EQ(effect.GetParticles(buffer), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(glm::distance(buffer[i].velocity, forward * 10.0f), 0.0f, Eps) << i;
        // Exact comparison is possible because no frame has run: the particles are still where
        // they were emitted.
        EXPECT_EQ(buffer[i].position, origin);
        EXPECT_EQ(buffer[i].remainingLifetime, 2.0f);
        EXPECT_EQ(buffer[i].startLifetime, 2.0f);
    }
    // A shorter one gets the first particles.
    std::array<Particle, 2> two{};
    EXPECT_EQ(effect.GetParticles(two), 2);

    const std::array<Vec3, 4> velocities = {Vec3{0, 0, 1}, Vec3{0, 3, 0}, Vec3{-2, 0, 0}, Vec3{1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        buffer[i].velocity = velocities[i];
    }
    // The span stops at the four live particles; the rest of the eight-element buffer is blank and
    // must not be written as particles.
    effect.SetParticles(std::span<const Particle>(buffer.data(), 4));
    const std::vector<Particle> written = Read(effect);
    ASSERT_EQ(written.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(written[i].velocity, velocities[i]) << i;
    }

    // They fly on with the written velocities, in world space: moving the emitter moves none of them.
    effect.GetTransform().SetPosition({50.0f, 0.0f, 0.0f});
    // A straight flight of 0.25 s: the particle with velocity {0, 3, 0} goes from (1, 2, 3) to (1,
    // 2.75, 3), and 2.0 s of life become 1.75. No gravity acts unless a factor is set.
    world.Frames(1, 0.25);
    const std::vector<Particle> flown = Read(effect);
    ASSERT_EQ(flown.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(glm::distance(flown[i].position, origin + velocities[i] * 0.25f), 0.0f, Eps) << i;
        EXPECT_NEAR(flown[i].remainingLifetime, 1.75f, Eps) << i;
    }
}

TEST(ParticleEffect, WrittenLifetimesDecideWhenParticlesDieAndTheOrderStays) {
    TestEngine world;
    ParticleEffect& effect = MakeEffect(world, {0, 0, 0}, {0, 0, 1});
    effect.Emit(4);
    std::vector<Particle> particles = Read(effect);
    // The first 0.1 s outlasts only the 0.05. After six frames, 0.6 s, both 0.5 s particles are
    // gone as well and the third has 2.4 s left.
    const std::array<float, 4> lifetimes = {0.05f, 0.5f, 3.0f, 0.5f};
    for (std::size_t i = 0; i < 4; ++i) {
        particles[i].remainingLifetime = lifetimes[i];
        particles[i].size = static_cast<float>(i);  // a tag to follow each one
    }
    effect.SetParticles(particles);

    world.Frames(1, 0.1);
    std::vector<Particle> alive = Read(effect);
    ASSERT_EQ(alive.size(), 3u);
    // The tags 1, 2, 3 in this order show that the gap closes by moving the later particles up,
    // not by putting the last one into it.
    EXPECT_EQ(alive[0].size, 1.0f);
    EXPECT_EQ(alive[1].size, 2.0f);
    EXPECT_EQ(alive[2].size, 3.0f);

    world.Frames(5, 0.1);
    alive = Read(effect);
    ASSERT_EQ(alive.size(), 1u);
    EXPECT_EQ(alive[0].size, 2.0f);
    // Emission was stopped at the start, so it is the living particle that keeps the effect
    // playing. With its death this turns false.
    EXPECT_TRUE(effect.IsPlaying());

    // Twice the time it had left: the refresh a pellet spray does.
    alive[0].remainingLifetime *= 2.0f;
    // The 4.8 s written here exceed the start lifetime of 2 s; a written lifetime is not cut down
    // to it.
    effect.SetParticles(alive);
    world.Frames(47, 0.1);  // 0.1 s of its 4.8 s left
    EXPECT_EQ(effect.ParticleCount(), 1);
    // One more frame would end at about zero, where the rounding of the 0.1 s steps decides; two
    // go clearly past it.
    world.Frames(2, 0.1);
    EXPECT_EQ(effect.ParticleCount(), 0);
    EXPECT_FALSE(effect.IsPlaying());
}

TEST(ParticleEffect, ConeEmissionStaysWithinItsAngleAtTheStartSpeed) {
    TestEngine world;
    const Vec3 forward = glm::normalize(Vec3{0.0f, 1.0f, 1.0f});
    ParticleEffect& effect = MakeEffect(world, {0, 0, 0}, forward, 30.0f);
    effect.SetStartSpeed({4.0f, 6.0f});
    effect.Emit(200);
    float widest = 0.0f;
    for (const Particle& particle : Read(effect)) {
        const float speed = glm::length(particle.velocity);
        EXPECT_GE(speed, 4.0f - Eps);
        EXPECT_LE(speed, 6.0f + Eps);
        widest = std::max(widest, platform::math::Angle(particle.velocity, forward));
    }
    // The cone angle is measured from the axis to the edge, so the whole opening is 60 degrees
    // wide. The small allowance covers rounding in the angle.
    EXPECT_LE(widest, 30.0f + 0.01f);
    // Not all straight ahead: the cone is filled.
    EXPECT_GT(widest, 20.0f);
}

TEST(ParticleEffect, EmissionRunsAtItsRateForItsDurationOrInLoops) {
    struct Case {
        bool loop;
        int afterOne;
        int afterTwo;
        bool emittingAfterTwo;
    };
    // Ten a second for one second gives 10. In the second after that the single run adds nothing,
    // while the loop adds 10 more.
    for (const Case& c : {Case{false, 10, 10, false}, Case{true, 10, 20, true}}) {
        TestEngine world;
        platform::SceneObject& object = world.Create("Effect");
        ParticleEffect& effect = object.AddComponent<ParticleEffect>();
        effect.Stop();
        effect.SetRateOverTime(10.0f);
        // Longer than the two seconds watched, so no particle dies and the count equals the number
        // emitted.
        effect.SetStartLifetime({5.0f, 5.0f});
        effect.SetLoop(c.loop);
        effect.SetDuration(1.0f);
        effect.Play();
        world.Frames(10, 0.1);
        EXPECT_EQ(effect.ParticleCount(), c.afterOne) << c.loop;
        world.Frames(10, 0.1);
        EXPECT_EQ(effect.ParticleCount(), c.afterTwo) << c.loop;
        EXPECT_EQ(effect.IsEmitting(), c.emittingAfterTwo) << c.loop;
    }
}

TEST(ParticleEffect, ARateOrCountBeyondAnIntFillsTheEffectToItsLimit) {
    TestEngine world;
    ParticleEffect& effect = world.Create("Effect").AddComponent<ParticleEffect>();
    effect.Stop();
    effect.Emit(std::numeric_limits<int>::max());
    EXPECT_EQ(effect.ParticleCount(), 1000) << "the default _maxParticles";
    // Empties the effect, so that reaching 1000 again is the work of the rate alone.
    effect.Clear();
    // Over 0.1 s this asks for 3e37 particles. Converting such a float to an int is undefined in
    // C++, so the limit has to act before any conversion.
    effect.SetRateOverTime(3e38f);
    effect.Play();
    world.Frames(1, 0.1);
    EXPECT_EQ(effect.ParticleCount(), 1000);
}

TEST(ParticleEffect, GravityFactorScalesWorldGravityAndTimeScaleSlowsTheStep) {
    TestEngine world;
    ParticleEffect& effect = MakeEffect(world, {0, 10, 0}, {0, 0, 1});
    effect.SetStartSpeed({0.0f, 0.0f});
    effect.SetGravityFactor(0.5f);
    effect.Emit(1);
    world.Frames(10, 0.1);
    // One second at half of 9.81 gives -4.905.
    EXPECT_NEAR(Read(effect)[0].velocity.y, -9.81f * 0.5f * 1.0f, 1e-3f);

    world.engine->GetTime().SetTimeScale(0.25f);
    // Four frames of 0.1 s at a quarter speed add 0.1 s of world time, hence 1.1 s in all and
    // about -5.396.
    world.Frames(4, 0.1);
    EXPECT_NEAR(Read(effect)[0].velocity.y, -9.81f * 0.5f * 1.1f, 1e-3f);
}

TEST(ParticleEffect, PlaysOnAwakeAndADisabledEffectHoldsNothing) {
    TestEngine world;
    platform::SceneObject& object = world.Create("Effect");
    ParticleEffect& effect = object.AddComponent<ParticleEffect>();
    EXPECT_TRUE(effect.IsEmitting());
    world.Frames(30, 1.0 / 60);
    // Thirty frames of 1/60 s make half a second.
    EXPECT_EQ(effect.ParticleCount(), 5);  // 10 a second by default

    // Deactivation discards the five particles too, which is why the effect stops playing at once.
    // Activation then starts emission again without a call to Play.
    object.SetActive(false);
    EXPECT_FALSE(effect.IsPlaying());
    world.Frames(30, 1.0 / 60);
    EXPECT_EQ(effect.ParticleCount(), 0);
    object.SetActive(true);
    EXPECT_TRUE(effect.IsEmitting());
}

TEST(ParticleEffect, IsAuthoredInSceneFilesWithRangesAndColourPairs) {
    testing_support::TemporaryFolder folder;
    // Ranges can be written as a pair or as one number: the speed is drawn from 4 to 6, while the
    // lifetime of 1.5 is the same for each particle.
    const auto scene = folder.Write("scenes/Spray.json", R"({"objects": [{"name": "Spray", "components": [
        {"type": "ParticleEffect", "_playOnAwake": false, "_coneAngle": 0, "_startSpeed": [4, 6],
         "_startLifetime": 1.5, "_startColor": ["#FF0000", "#0000FF"], "_collision": true,
         "_collisionLayers": [8], "_colliderForce": 3}]}]})");
    auto engine = testing_support::MakePlatformEngine(testing_support::QuietSettings(folder, folder.Path()));
    platform::LoadErrors errors;
    ASSERT_TRUE(engine->Scenes().LoadFileNow(scene, errors)) << errors.Format();
    auto* effect = engine->FindComponent<ParticleEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->ColliderForce(), 3.0f);
    effect->Emit(50);
    bool slow = false;
    bool fast = false;
    for (const Particle& particle : Read(*effect)) {
        const float speed = glm::length(particle.velocity);
        EXPECT_GE(speed, 4.0f - Eps);
        EXPECT_LE(speed, 6.0f + Eps);
        // Shows that speeds spread over the range. If they are evenly spread, a quarter lies below
        // 4.5, and 50 draws miss that quarter less than once in a million runs.
        slow = slow || speed < 4.5f;
        fast = fast || speed > 5.5f;
        EXPECT_EQ(particle.startLifetime, 1.5f);
        // Any mix of pure red and pure blue keeps this sum: a quarter of the way along, 0.75 +
        // 0.25. Green stays at zero throughout.
        EXPECT_NEAR(particle.color.r + particle.color.b, 1.0f, Eps);
        EXPECT_EQ(particle.color.g, 0.0f);
    }
    EXPECT_TRUE(slow && fast);

    const auto broken = folder.Write("scenes/Broken.json", R"({"objects": [{"name": "Spray", "components": [
        {"type": "ParticleEffect", "_startSpeed": [1, 2, 3], "_startColor": ["#FF0000", 3]}]}]})");
    platform::LoadErrors brokenErrors;
    EXPECT_FALSE(engine->Scenes().LoadFileNow(broken, brokenErrors));
    // Fields are read in key order; the colour's own wording belongs to the colour reader.
    ASSERT_EQ(brokenErrors.Count(), 2u);
    EXPECT_EQ(brokenErrors.All()[0].file, "scenes/Broken.json");
    // The trailing 1 is the second colour of the pair. For the speed the array as a whole has the
    // wrong length, so its path ends at the field.
    EXPECT_EQ(brokenErrors.All()[0].path, "/objects/0/components/0/_startColor/1");
    EXPECT_EQ(brokenErrors.All()[1].Format(),
              "scenes/Broken.json: /objects/0/components/0/_startSpeed: "
              "expected a number or a range [min, max], found an array");
}

}  // namespace
