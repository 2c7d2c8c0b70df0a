#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class Collider;
class SceneObject;
}  // namespace platform

namespace game {

class ParticleFiring;
class TemporaryObject;

// A breakable crate. Against guns and knives its collider is a trigger: a projectile passes into it
// and breaks it, showing the broken model whose pieces the projectile then strikes. Against a pellet
// spray it is solid, so that the pellets strike it. Which of the two is decided from the hero's
// weapon (the first firing system on the weapons' layer) at every start of movement; before the
// first one the box keeps its authored collider. A box breaks once and switches itself off after its
// temporary object's lifetime.
class Box : public platform::Behaviour {
public:
    static constexpr int HeroWeaponsLayer = 8;

    static void Reflect(platform::TypeBuilder<Box>& type);

    bool IsDestroyed() const { return _isDestroyed; }
    // The hero's pellet sprays found at the last start of movement that made the box solid.
    const std::vector<ParticleFiring*>& FiringSystems() const { return _firingSystems; }

    void SetTriggerState();
    void BoxDestroy();

    void OnStart() override;
    void OnDisabled() override;
    void OnTriggerEnter(platform::Collider& other) override;

private:
    platform::SceneObject* _fullBoxMesh = nullptr;
    platform::SceneObject* _brokenBoxMesh = nullptr;
    TemporaryObject* _tempObject = nullptr;
    platform::Collider* _collider = nullptr;
    std::vector<ParticleFiring*> _firingSystems;
    bool _isDestroyed = false;
    platform::EventConnection _startMoving;
};

}  // namespace game
