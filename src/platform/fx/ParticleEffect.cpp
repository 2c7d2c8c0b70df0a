#include "platform/fx/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/engine/Engine.h"
#include "platform/fx/EffectsService.h"
#include "platform/io/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace platform {

namespace {

// World units off a surface at which a bounced particle resumes.
constexpr float SurfaceOffset = 1e-3f;
// Particles pass through triggers: their paths are gathered and cast alike.
constexpr TriggerQuery PathTriggers = TriggerQuery::Ignore;

void NotifyLiveBehaviours(SceneObject& object, SceneObject& other) {
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto* behaviour = dynamic_cast<Behaviour*>(components[i].get());
        if (behaviour != nullptr && behaviour->IsLive()) {
            behaviour->OnParticleContact(other);
        }
    }
}

}  // namespace

float FloatRange::Pick(Random& random) const {
    return min == max ? min : random.Range(min, max);
}

Color ColorRange::Pick(Random& random) const {
    return min == max ? min : Lerp(min, max, random.Value());
}

void FieldTraits<FloatRange>::Read(const Json& value, FloatRange& out, LoadContext& context) {
    if (value.is_number()) {
        float number = out.min;
        const std::size_t before = context.Errors().Count();
        FieldTraits<float>::Read(value, number, context);
        if (context.Errors().Count() == before) {
            out = {number, number};
        }
        return;
    }
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        context.Error("expected a number or a range [min, max], found " + DescribeJsonType(value));
        return;
    }
    float ends[2] = {out.min, out.max};
    if (ReadFloats(value, ends, context)) {
        out = {ends[0], ends[1]};
    }
}

Json FieldTraits<FloatRange>::Write(const FloatRange& value) {
    return value.min == value.max ? Json(value.min) : Json::array({value.min, value.max});
}

void FieldTraits<ColorRange>::Read(const Json& value, ColorRange& out, LoadContext& context) {
    const bool pair = value.is_array() && value.size() == 2 && (value[0].is_array() || value[0].is_string());
    if (!pair) {
        Color color = out.min;
        const std::size_t before = context.Errors().Count();
        FieldTraits<Color>::Read(value, color, context);
        if (context.Errors().Count() == before) {
            out = {color, color};
        }
        return;
    }
    ColorRange range = out;
    const std::size_t before = context.Errors().Count();
    {
        auto step = context.Enter(std::size_t{0});
        FieldTraits<Color>::Read(value[0], range.min, context);
    }
    {
        auto step = context.Enter(std::size_t{1});
        FieldTraits<Color>::Read(value[1], range.max, context);
    }
    if (context.Errors().Count() == before) {
        out = range;
    }
}

Json FieldTraits<ColorRange>::Write(const ColorRange& value) {
    if (value.min == value.max) {
        return FieldTraits<Color>::Write(value.min);
    }
    return Json::array({FieldTraits<Color>::Write(value.min), FieldTraits<Color>::Write(value.max)});
}

void ParticleEffect::Reflect(TypeBuilder<ParticleEffect>& type) {
    // The bounds keep an authored effect within memory and within the emission's arithmetic: at most
    // MaxParticles alive, each lifetime and cycle at most a few hours.
    type.Field("_duration", &ParticleEffect::_duration, NumberRange::Between(0.0, MaxSeconds))  // seconds
        .Field("_loop", &ParticleEffect::_loop)
        .Field("_playOnAwake", &ParticleEffect::_playOnAwake)
        .Field("_maxParticles", &ParticleEffect::_maxParticles,
               NumberRange::Between(0, MaxParticles))  // particles
        .Field("_startLifetime", &ParticleEffect::_startLifetime,
               NumberRange::Between(0.0, MaxSeconds))  // seconds
        .Field("_startSpeed", &ParticleEffect::_startSpeed)
        .Field("_startSize", &ParticleEffect::_startSize)
        .Field("_startColor", &ParticleEffect::_startColor)
        .Field("_gravityFactor", &ParticleEffect::_gravityFactor)
        .Field("_rateOverTime", &ParticleEffect::_rateOverTime,
               NumberRange::Between(0.0, MaxRateOverTime))  // particles per second
        .Field("_coneAngle", &ParticleEffect::_coneAngle, NumberRange::Between(0.0, 180.0))  // degrees
        .Field("_collision", &ParticleEffect::_collision)
        .Field("_collisionLayers", &ParticleEffect::_collisionLayers)
        .Field("_collisionDampen", &ParticleEffect::_collisionDampen)
        .Field("_collisionBounce", &ParticleEffect::_collisionBounce)
        .Field("_collisionLifetimeLoss", &ParticleEffect::_collisionLifetimeLoss)
        .Field("_colliderForce", &ParticleEffect::_colliderForce)
        .Property("particleCount", &ParticleEffect::ParticleCount)
        .Property("isPlaying", &ParticleEffect::IsPlaying)
        .Method("Play", &ParticleEffect::Play)
        .Method("Stop", &ParticleEffect::Stop)
        .Method("Clear", &ParticleEffect::Clear)
        .Method("Emit", &ParticleEffect::Emit);
}

void ParticleEffect::Play() {
    if (_emitting) {
        return;
    }
    _emitting = true;
    _emissionTime = 0.0;
    _emissionDebt = 0.0;
}

void ParticleEffect::Stop() {
    _emitting = false;
}

void ParticleEffect::Clear() {
    _particles.clear();
}

void ParticleEffect::Emit(int count) {
    for (int i = 0; i < count && ParticleCount() < _maxParticles; ++i) {
        EmitOne();
    }
}

void ParticleEffect::EmitOne() {
    Random& random = GetEngine().GetRandom();
    // Uniform over the cone's spherical cap: the cosine of the angle from the axis is uniform.
    const float halfAngle = glm::radians(std::clamp(_coneAngle, 0.0f, 180.0f));
    const float cosTheta = random.Range(std::cos(halfAngle), 1.0f);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = glm::radians(random.Range(0.0f, 360.0f));
    const Vec3 local{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};

    Particle particle;
    particle.position = GetTransform().Position();
    particle.velocity = GetTransform().Rotation() * local * _startSpeed.Pick(random);
    particle.startLifetime = _startLifetime.Pick(random);
    particle.remainingLifetime = particle.startLifetime;
    particle.size = _startSize.Pick(random);
    particle.color = _startColor.Pick(random);
    _particles.push_back(particle);
}

int ParticleEffect::GetParticles(std::span<Particle> out) const {
    const std::size_t count = std::min(out.size(), _particles.size());
    std::copy_n(_particles.begin(), count, out.begin());
    return static_cast<int>(count);
}

void ParticleEffect::SetParticles(std::span<const Particle> particles) {
    _particles.assign(particles.begin(), particles.end());
}

int ParticleEffect::GetCollisionEvents(const SceneObject& object,
                                       std::vector<ParticleCollisionEvent>& out) const {
    out.clear();
    for (const Contact& contact : _contacts) {
        if (contact.object == &object || contact.bodyObject == &object) {
            out.push_back(contact.event);
        }
    }
    return static_cast<int>(out.size());
}

void ParticleEffect::SetCollisionResponse(float dampen, float bounce, float lifetimeLoss) {
    _collisionDampen = dampen;
    _collisionBounce = bounce;
    _collisionLifetimeLoss = lifetimeLoss;
}

void ParticleEffect::OnEnabled() {
    ReserveForEmission();
    _effects.Join(*this);
    if (_playOnAwake) {
        Play();
    }
}

void ParticleEffect::OnDisabled() {
    _effects.Leave(*this);
    // A switched-off effect shows nothing and holds nothing: enabling it again starts afresh.
    Stop();
    Clear();
    _contacts.clear();
}

void ParticleEffect::Simulate(float deltaTime, Vec3 gravity) {
    _contacts.clear();
    PhysicsWorld* world = _collision ? GetEngine().Service<PhysicsWorld>() : nullptr;
    const Vec3 fall = gravity * (_gravityFactor * deltaTime);
    // The survivors close up in order: the particles from `i` on are still as the last step left them.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _particles.size(); ++i) {
        if (world != nullptr && i % PathGroup == 0) {
            GatherNearPaths(*world, i, deltaTime, fall);
        }
        Particle& particle = _particles[i];
        particle.remainingLifetime -= deltaTime;
        if (particle.remainingLifetime <= 0.0f) {
            continue;
        }
        particle.velocity += fall;
        if (Move(particle, deltaTime, world)) {
            _particles[kept++] = particle;
        }
    }
    _particles.resize(kept);

    if (_emitting) {
        // A looping effect repeats its cycle without a gap: emission simply goes on at the rate.
        double emitFor = deltaTime;
        if (!_loop) {
            emitFor = std::clamp(_duration - _emissionTime, 0.0, emitFor);
            _emissionTime += deltaTime;
            _emitting = _emissionTime + EmissionTolerance < _duration;
        }
        _emissionDebt += _rateOverTime * emitFor;
        const double due = std::floor(_emissionDebt + EmissionTolerance);
        _emissionDebt = std::max(_emissionDebt - due, 0.0);
        // No more than the effect can hold: a rate set at run time may owe more than an int counts.
        Emit(static_cast<int>(std::min(due, static_cast<double>(_maxParticles))));
    }
    NotifyContacts();
}

void ParticleEffect::GatherNearPaths(PhysicsWorld& world, std::size_t first, float deltaTime, Vec3 fall) {
    // The same arithmetic as Simulate and Move: each path as it will be cast. The dying are included
    // too; a wider neighbourhood only casts more rays.
    _nearPaths.Begin();
    const std::size_t end = std::min(first + PathGroup, _particles.size());
    for (std::size_t i = first; i < end; ++i) {
        const Particle& particle = _particles[i];
        _nearPaths.Include(particle.position, particle.position + (particle.velocity + fall) * deltaTime);
    }
    _nearPaths.Gather(world, _collisionLayers, PathTriggers);
}

bool ParticleEffect::Move(Particle& particle, float deltaTime, PhysicsWorld* world) {
    const Vec3 step = particle.velocity * deltaTime;
    const float distance = glm::length(step);
    RaycastHit hit;
    if (!_collision || world == nullptr || distance <= 0.0f ||
        !_nearPaths.MayMeet(particle.position, particle.position + step) ||
        !world->Raycast(particle.position, step / distance, distance, _collisionLayers, hit, PathTriggers)) {
        particle.position += step;
        return true;
    }
    Contact contact;
    contact.object = &hit.collider->Object();
    if (const RigidBody* body = hit.collider->AttachedRigidBody();
        body != nullptr && &body->Object() != contact.object) {
        contact.bodyObject = &body->Object();
    }
    contact.event = {hit.point, hit.normal, particle.velocity};
    _contacts.push_back(contact);

    particle.remainingLifetime -= _collisionLifetimeLoss * particle.startLifetime;
    if (particle.remainingLifetime <= 0.0f) {
        return false;
    }
    const Vec3 alongNormal = glm::dot(particle.velocity, hit.normal) * hit.normal;
    particle.velocity =
        (particle.velocity - alongNormal * (1.0f + _collisionBounce)) * (1.0f - _collisionDampen);
    // Just off the surface: the next step's path starts outside the collider it left.
    particle.position = hit.point + hit.normal * SurfaceOffset;
    return true;
}

void ParticleEffect::ReserveForEmission() {
    // The longest a particle lives, or the whole cycle when that is shorter and does not repeat.
    double seconds = std::max(_startLifetime.min, _startLifetime.max);
    if (!_loop) {
        seconds = std::min(seconds, static_cast<double>(_duration));
    }
    // One more for the emission debt that rounds up within a frame.
    const double steady = std::ceil(static_cast<double>(_rateOverTime) * seconds) + 1.0;
    const auto count = static_cast<std::size_t>(std::min(steady, static_cast<double>(_maxParticles)));
    _particles.reserve(count);
    if (_collision) {
        _contacts.reserve(count);
        _touched.reserve(count);
    }
}

void ParticleEffect::NotifyContacts() {
    // Each touched object once, in the order first touched; callbacks may change the effect, so the
    // list is taken first.
    _touched.clear();
    for (const Contact& contact : _contacts) {
        const std::pair<SceneObject*, SceneObject*> pair{contact.object, contact.bodyObject};
        if (std::find(_touched.begin(), _touched.end(), pair) == _touched.end()) {
            _touched.push_back(pair);
        }
    }
    // By index: a callback that enables this effect again may grow the list's buffer.
    for (std::size_t i = 0; i < _touched.size(); ++i) {
        const auto [object, bodyObject] = _touched[i];
        NotifyLiveBehaviours(*object, Object());
        if (bodyObject != nullptr) {
            NotifyLiveBehaviours(*bodyObject, Object());
        }
        NotifyLiveBehaviours(Object(), *object);
    }
}

}  // namespace platform
