#include "weapons/KnifeFiring.h"

#include "flow/EventsManager.h"
#include "weapons/KnifeProjectile.h"

namespace game {

void KnifeFiring::Reflect(platform::TypeBuilder<KnifeFiring>& type) {
    type.Field("_throwForce", &KnifeFiring::_throwForce).Field("_angularForce", &KnifeFiring::_angularForce);
}

void KnifeFiring::FireLogic(platform::Vec3 /*direction*/) {
    if (Launcher() == nullptr || EventsManager::Instance == nullptr) {
        return;
    }
    auto* knife = dynamic_cast<KnifeProjectile*>(EventsManager::Instance->CallKnife());
    if (knife == nullptr) {
        return;
    }
    const platform::Transform& launcher = Launcher()->GetTransform();
    // Made dynamic and solid while still off, the body is built once, when the object comes on.
    knife->PhysicsActivity(true);
    knife->Object().SetActive(true);
    knife->GetTransform().SetPositionAndRotation(launcher.Position(), launcher.Rotation());
    knife->SetProjectileSettings(ProjectileLifetime(), ProjectileImpactForce());
    knife->Throw(_throwForce, _angularForce, launcher.Forward());
}

}  // namespace game
