#include "combat/Player.h"

#include "physics/RagdollController.h"

namespace game {

void Player::ActivateCombatBody() {
    if (_ragdoll != nullptr) {
        _ragdoll->Object().SetActive(true);
    }
}

platform::Vec3 Player::GetBodyPlace() {
    // Without a body the hero itself stands where the body would.
    const platform::SceneObject& body = _ragdoll != nullptr ? _ragdoll->Object() : Object();
    return body.GetTransform().Position();
}

}  // namespace game
