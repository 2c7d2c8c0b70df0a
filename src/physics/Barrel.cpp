#include "physics/Barrel.h"

#include "flow/EventsManager.h"
#include "physics/Explosion.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "weapons/TemporaryObject.h"

namespace game {

namespace {

// Large enough for any blast of a level and small enough to keep the falloff's arithmetic finite.
const platform::NumberRange RadiusRange = platform::NumberRange::Above(0.0, 1000.0);  // world units
const platform::NumberRange ForceRange = platform::NumberRange::Between(0.0, 1e6);    // newton seconds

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
}

void Barrel::OnContactBegin(const platform::Collision& /*collision*/) {
    if (!IsDead()) {
        Die();
    }
}

void Barrel::Die() {
    Target::Die();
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

}  // namespace game
