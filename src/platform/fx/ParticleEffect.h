#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/LayerMask.h"
#include "platform/core/ServiceMembership.h"
#include "platform/data/FieldTraits.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/physics/RayPathFilter.h"

namespace platform {

class EffectsService;

class PhysicsWorld;
class Random;

// One live particle, in world space.
struct Particle {
    Vec3 position{0.0f};             // world units
    Vec3 velocity{0.0f};             // world units per second
    float remainingLifetime = 0.0f;  // seconds; the particle dies when it reaches 0
    float startLifetime = 0.0f;      // seconds, as emitted
    float size = 1.0f;               // world units (diameter), for drawing
    Color color;
};

// A particle meeting a collider in the last simulation step.
struct ParticleCollisionEvent {
    Vec3 intersection{0.0f};  // world point where the particle's path met the collider's surface
    Vec3 normal{0.0f};        // unit surface normal there, pointing out of the collider
    Vec3 velocity{0.0f};      // the particle's velocity as it arrived (before any bounce)
};

// A value picked uniformly between min and max, both included. Authored as a number (constant) or
// as [min, max].
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;

    float Pick(Random& random) const;
    bool operator==(const FloatRange&) const = default;
};

// A colour blended between two by one uniform value. Authored as a colour (constant) or as a list
// of two colours: ["#FF8800", "#FFFF00"].
struct ColorRange {
    Color min;
    Color max;

    Color Pick(Random& random) const;
    bool operator==(const ColorRange&) const = default;
};

template <>
struct FieldTraits<FloatRange> {
    static void Read(const Json& value, FloatRange& out, LoadContext& context);
    static Json Write(const FloatRange& value);
};

template <>
struct FieldTraits<ColorRange> {
    static void Read(const Json& value, ColorRange& out, LoadContext& context);
    static Json Write(const ColorRange& value);
};

// A particle effect: emits particles from its object's position into a cone around the object's
// forward axis, and simulates them in world space (moving the emitter later does not move them)
// with the frame's scaled delta, in the effects service's animation phase:
//
// 1. every live particle ages by the delta and dies at the end of its lifetime; the rest fall by
//    world gravity × `_gravityFactor` and move by their velocity (semi-implicit Euler);
// 2. with the collision module on, a particle whose path this step meets a solid collider on a layer
//    of `_collisionLayers` loses `_collisionLifetimeLoss` of its start lifetime (dying when nothing
//    is left) and otherwise bounces from the contact point: the speed along the normal is reversed
//    and scaled by `_collisionBounce`, then the whole velocity loses `_collisionDampen` of itself.
//    Particles are points; trigger colliders are passed through;
// 3. while emission runs, `_rateOverTime` particles a second are emitted; emission ends after
//    `_duration` seconds unless `_loop` is set;
// 4. for each object touched in the step, in the order first touched: the live behaviours of the
//    touched collider's object (and of its rigid body's object, when that differs) get
//    OnParticleContact(this effect's object), and the live behaviours of this effect's object get
//    OnParticleContact(the collider's object). GetCollisionEvents lists that step's contacts.
//
// The particle list keeps its order: emission appends, deaths close the gap, so a caller may match
// particles to what it recorded by their index. The effect applies no force to what it touches;
// ColliderForce() is the setting a touched object's own reaction reads.
class ParticleEffect : public Behaviour {
public:
    // Particles owed to the rate up to rounding are emitted in this step (frame deltas are floats).
    static constexpr double EmissionTolerance = 1e-6;
    // The authored limits: live particles, emission rate and seconds of a lifetime or a cycle.
    static constexpr int MaxParticles = 100000;
    static constexpr double MaxRateOverTime = 100000.0;  // particles per second
    static constexpr double MaxSeconds = 3600.0;

    static void Reflect(TypeBuilder<ParticleEffect>& type);

    // Starts emission from the beginning of the duration; does nothing while emission runs.
    void Play();
    // Ends emission; live particles play out.
    void Stop();
    // Removes every live particle at once.
    void Clear();
    // Emits `count` particles now (as far as `_maxParticles` allows), whether or not emission runs.
    void Emit(int count);
    // True while emission runs or particles are alive.
    bool IsPlaying() const { return _emitting || !_particles.empty(); }
    bool IsEmitting() const { return _emitting; }

    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    // Copies the live particles, in order, into `out`; returns how many were copied.
    int GetParticles(std::span<Particle> out) const;
    // Replaces the live particles by these; one whose remaining lifetime is 0 or less dies at the next
    // step.
    void SetParticles(std::span<const Particle> particles);

    // The contacts of the last step with `object` (as the touched collider's object or its rigid
    // body's object), in the order they happened; returns their number.
    int GetCollisionEvents(const SceneObject& object, std::vector<ParticleCollisionEvent>& out) const;
    float ColliderForce() const { return _colliderForce; }

    bool CollisionEnabled() const { return _collision; }
    void SetCollisionEnabled(bool enabled) { _collision = enabled; }
    void SetCollisionLayers(LayerMask layers) { _collisionLayers = layers; }
    void SetCollisionResponse(float dampen, float bounce, float lifetimeLoss);
    void SetColliderForce(float force) { _colliderForce = force; }
    void SetGravityFactor(float factor) { _gravityFactor = factor; }
    void SetStartSpeed(FloatRange speed) { _startSpeed = speed; }
    void SetStartLifetime(FloatRange lifetime) { _startLifetime = lifetime; }
    void SetConeAngle(float degrees) { _coneAngle = degrees; }
    void SetRateOverTime(float perSecond) { _rateOverTime = perSecond; }
    void SetDuration(float seconds) { _duration = seconds; }
    void SetLoop(bool loop) { _loop = loop; }

    void OnEnabled() override;
    void OnDisabled() override;

    // One step of `deltaTime` seconds; the effects service calls it once a frame for each live effect.
    void Simulate(float deltaTime, Vec3 gravity);

private:
    struct Contact {
        SceneObject* object = nullptr;      // the touched collider's object
        SceneObject* bodyObject = nullptr;  // its rigid body's object, when that differs
        ParticleCollisionEvent event;
    };

    // Reserves room for as many particles (and contacts, with collision) as the authored emission
    // keeps alive at once, so that a steady effect allocates nothing once enabled.
    void ReserveForEmission();
    void EmitOne();
    // Particles whose paths share one gathering. Emission appends, so neighbours in the list were
    // emitted together and fly close: a small group keeps each neighbourhood small, and the paths of
    // older particles far away do not crowd it.
    static constexpr std::size_t PathGroup = 16;

    // Gathers what the paths of the group starting at particle `first` may meet this step, before any
    // of them moves.
    void GatherNearPaths(PhysicsWorld& world, std::size_t first, float deltaTime, Vec3 fall);
    // Moves one particle by its velocity over `deltaTime`, meeting colliders on the way; false when
    // the particle dies.
    bool Move(Particle& particle, float deltaTime, PhysicsWorld* world);
    void NotifyContacts();

    float _duration = 5.0f;  // seconds of emission per cycle
    bool _loop = true;
    bool _playOnAwake = true;
    int _maxParticles = 1000;               // 0..MaxParticles
    FloatRange _startLifetime{5.0f, 5.0f};  // seconds
    FloatRange _startSpeed{5.0f, 5.0f};     // world units per second
    FloatRange _startSize{1.0f, 1.0f};      // world units
    ColorRange _startColor{Color::White(), Color::White()};
    float _gravityFactor = 0.0f;  // multiples of world gravity
    float _rateOverTime = 10.0f;  // particles per second while emission runs, 0..MaxRateOverTime
    float _coneAngle = 25.0f;     // degrees from the forward axis to the cone's side, 0..180
    bool _collision = false;
    LayerMask _collisionLayers = LayerMask::All();
    float _collisionDampen = 0.0f;        // fraction of the speed lost at each bounce, 0..1
    float _collisionBounce = 1.0f;        // fraction of the speed along the normal kept, reversed
    float _collisionLifetimeLoss = 0.0f;  // fraction of the start lifetime lost at each contact; 1 kills
    float _colliderForce = 0.0f;          // for the touched object's reaction (impulse per contact)

    std::vector<Particle> _particles;
    std::vector<Contact> _contacts;
    std::vector<std::pair<SceneObject*, SceneObject*>> _touched;  // NotifyContacts' list, kept for its buffer
    RayPathFilter _nearPaths;  // which paths of the step are cast as rays
    bool _emitting = false;
    double _emissionTime = 0.0;  // seconds since Play; counted only without a loop
    double _emissionDebt = 0.0;  // particles owed to the rate, below one
    ServiceMembership<EffectsService, ParticleEffect> _effects;
};

}  // namespace platform
