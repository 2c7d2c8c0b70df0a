#pragma once

#include "characters/Target.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class RigidBody;
class SceneObject;
struct Collision;
}  // namespace platform

namespace game {

class Explosion;
class TemporaryObject;

// An explosive barrel: a target that goes off at its first contact with anything. It then shows its
// broken model, counts as a killed enemy, sets off its explosion where it stands and switches itself
// off after its temporary object's lifetime. Dead for good: later contacts do nothing.
//
// It stands on a kinematic body, so resting on the floor or on another static or kinematic thing is
// no contact; what sets it off is something that moves into it: a projectile, a falling body, a
// ragdoll, the flying pieces of another barrel, and the pellets of a firing system's spray, which
// strike it as they strike a body part (other particles, such as confetti, do not).
//
// While it can still go off, the window's overlay shows its blast as a yellow wire ball: three
// circles of its radius around its position.
class Barrel : public Target {
public:
    static void Reflect(platform::TypeBuilder<Barrel>& type);

    void Die() override;

    void OnContactBegin(const platform::Collision& collision) override;
    void OnParticleContact(platform::SceneObject& other) override;
    void OnDestroyed() override;

    float Radius() const { return _radius; }
    float Force() const { return _force; }

protected:
    void Init() override;

private:
    // Whether the particle effect on `effectObject` is the spray of some firing system.
    bool IsWeaponSpray(const platform::SceneObject& effectObject) const;
    void CountAsKill() const;
    void ShowBroken();
    void PublishBlast() const;
    void WithdrawBlast() const;

    platform::SceneObject* _fullBarrelMesh = nullptr;
    platform::SceneObject* _brokenBarrelMesh = nullptr;
    // May be empty: the barrel then breaks and counts without a blast.
    Explosion* _explosion = nullptr;
    float _radius = 4.0f;  // world units
    float _force = 60.0f;  // newton seconds at the centre of the blast
    platform::RigidBody* _rigidbody = nullptr;
    TemporaryObject* _tempObject = nullptr;
};

}  // namespace game
