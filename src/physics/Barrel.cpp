#include "physics/Barrel.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "flow/EventsManager.h"
#include "physics/Explosion.h"
#include "platform/core/SceneObject.h"
#include "platform/engine/Engine.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderService.h"
#include "weapons/ParticleFiring.h"
#include "weapons/TemporaryObject.h"

namespace game {

namespace {

// Large enough for any blast of a level and small enough to keep the falloff's arithmetic finite.
const platform::NumberRange RadiusRange = platform::NumberRange::Above(0.0, 1000.0);  // world units
const platform::NumberRange ForceRange = platform::NumberRange::Between(0.0, 1e6);    // newton seconds

const platform::Color BlastColor{1.0f, 0.92f, 0.0f, 1.0f};  // yellow
constexpr int CircleSegments = 48;

// A closed circle of `radius` around `centre` in the plane of the unit axes `u` and `v`.
platform::DebugLineStrip Circle(platform::Vec3 centre, float radius, platform::Vec3 u, platform::Vec3 v) {
    platform::DebugLineStrip circle;
    circle.color = BlastColor;
    for (int i = 0; i < CircleSegments; ++i) {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / CircleSegments;
        circle.points.push_back(centre + (u * std::cos(angle) + v * std::sin(angle)) * radius);
    }
    circle.points.push_back(circle.points.front());
    return circle;
}

platform::DebugShapes* ShapesOf(const Barrel& barrel) {
    auto* render = barrel.GetEngine().Service<platform::RenderService>();
    return render != nullptr ? &render->Shapes() : nullptr;
}

}  // namespace

void Barrel::Reflect(platform::TypeBuilder<Barrel>& type) {
    type.Field("_fullBarrelMesh", &Barrel::_fullBarrelMesh)
        .Field("_brokenBarrelMesh", &Barrel::_brokenBarrelMesh)
        .Field("_explosion", &Barrel::_explosion)
        .Field("_radius", &Barrel::_radius, RadiusRange)
        .Field("_force", &Barrel::_force, ForceRange);
}

// A dynamic barrel would go off in its first step, at the touch of the floor it stands on: it rests
// kinematic, so that only something moving into it counts.
void Barrel::Init() {
    _rigidbody = Object().GetComponent<platform::RigidBody>();
    _tempObject = Object().GetComponent<TemporaryObject>();
    if (_rigidbody != nullptr) {
        _rigidbody->SetKinematic(true);
    }
    PublishBlast();
}

// Only a weapon's pellets are a blow: a burst of confetti settling on the barrel is not.
void Barrel::OnParticleContact(platform::SceneObject& other) {
    if (!IsDead() && IsWeaponSpray(other)) {
        Die();
    }
}

bool Barrel::IsWeaponSpray(const platform::SceneObject& effectObject) const {
    const auto* effect = effectObject.GetComponent<platform::ParticleEffect>();
    for (const ParticleFiring* firing : GetEngine().FindComponents<ParticleFiring>()) {
        if (effect != nullptr && firing->PS() == effect) {
            return true;
        }
    }
    return false;
}

void Barrel::OnDestroyed() {
    WithdrawBlast();
}

void Barrel::OnContactBegin(const platform::Collision& /*collision*/) {
    if (!IsDead()) {
        Die();
    }
}

void Barrel::Die() {
    Target::Die();
    WithdrawBlast();
    if (_tempObject != nullptr) {
        _tempObject->StartDeactivating();
    }
    CountAsKill();
    ShowBroken();
    if (_explosion != nullptr) {
        _explosion->Explode(_radius, _force, GetTransform().Position());
    }
}

void Barrel::CountAsKill() const {
    EventsManager* hub = EventsManager::Instance;
    if (hub != nullptr && hub->OnEnemyDie.HasSubscribers()) {
        hub->EnemyDeathAction();
    }
}

void Barrel::ShowBroken() {
    if (_fullBarrelMesh != nullptr) {
        _fullBarrelMesh->SetActive(false);
    }
    if (_brokenBarrelMesh != nullptr) {
        _brokenBarrelMesh->SetActive(true);
    }
}

void Barrel::PublishBlast() const {
    platform::DebugShapes* shapes = ShapesOf(*this);
    if (shapes == nullptr) {
        return;
    }
    const platform::Vec3 centre = GetTransform().Position();
    platform::DebugShapeSet ball;
    ball.strips = {Circle(centre, _radius, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}),
                   Circle(centre, _radius, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}),
                   Circle(centre, _radius, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f})};
    shapes->Publish(this, std::move(ball));
}

void Barrel::WithdrawBlast() const {
    if (platform::DebugShapes* shapes = ShapesOf(*this)) {
        shapes->Withdraw(this);
    }
}

}  // namespace game
