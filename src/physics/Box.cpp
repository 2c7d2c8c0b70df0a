#include "physics/Box.h"

#include "flow/EventsManager.h"
#include "platform/core/SceneObject.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "weapons/FiringSystem.h"
#include "weapons/ParticleFiring.h"
#include "weapons/Projectile.h"
#include "weapons/TemporaryObject.h"

namespace game {

void Box::Reflect(platform::TypeBuilder<Box>& type) {
    type.Field("_fullBoxMesh", &Box::_fullBoxMesh)
        .Field("_brokenBoxMesh", &Box::_brokenBoxMesh)
        .Property("IsDestroyed", &Box::IsDestroyed);
}

// Subscribed once: a box disabled and enabled again stays deaf to later starts of movement.
void Box::OnStart() {
    if (EventsManager::Instance != nullptr) {
        _startMoving = EventsManager::Instance->OnStartMoving.Subscribe(this, &Box::SetTriggerState);
    }
    _collider = Object().GetComponent<platform::Collider>();
    _tempObject = Object().GetComponent<TemporaryObject>();
}

void Box::OnDisabled() {
    _startMoving.Disconnect();
}

// Only the collider's kind matters to the rest of the game. A first weapon that sprays pellets makes
// the box solid; the sprays kept are the weapons of that kind among those found, any other kind
// among them is left out.
void Box::SetTriggerState() {
    std::vector<FiringSystem*> heroWeapons;
    for (FiringSystem* system : GetEngine().FindComponents<FiringSystem>()) {
        if (system->Object().Layer() == HeroWeaponsLayer) {
            heroWeapons.push_back(system);
        }
    }
    const bool pellets =
        !heroWeapons.empty() && dynamic_cast<ParticleFiring*>(heroWeapons.front()) != nullptr;
    if (_collider != nullptr) {
        _collider->SetTrigger(!pellets);
    }
    if (!pellets) {
        return;
    }
    _firingSystems.clear();
    for (FiringSystem* system : heroWeapons) {
        if (auto* spray = dynamic_cast<ParticleFiring*>(system)) {
            _firingSystems.push_back(spray);
        }
    }
}

void Box::OnTriggerEnter(platform::Collider& other) {
    if (!_isDestroyed && other.Object().GetComponent<Projectile>() != nullptr) {
        BoxDestroy();
    }
}

void Box::BoxDestroy() {
    if (_tempObject != nullptr) {
        _tempObject->StartDeactivating();
    }
    if (_fullBoxMesh != nullptr) {
        _fullBoxMesh->SetActive(false);
    }
    if (_brokenBoxMesh != nullptr) {
        _brokenBoxMesh->SetActive(true);
    }
    _isDestroyed = true;
}

}  // namespace game
