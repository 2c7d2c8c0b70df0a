/*
 * Carries an enemy through its calls to fight and its death. Reaction, firefight and shot calls
 * pass to EnemyCombat while the enemy lives; Die then takes it out of its group, stops its
 * turning, changes face and colours and finally tells the hub. The two free colour functions need
 * no Enemy and work on whatever material or customizer they are given. The combat, customizer and
 * temporary-object helpers are optional, and a missing one just skips its step.
 */
#include "characters/Enemy.h"

#include <algorithm>

#include "characters/CharacterCustomizer.h"
#include "characters/EnemyCombat.h"
#include "flow/EventsManager.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "weapons/TemporaryObject.h"

namespace game {

namespace {

// Equal weights of the three channels, added in the order r, g, b.
constexpr float GreyWeight = 0.3f;

void GreyMaterial(platform::Material& material, bool changeEmission) {
    SetGrayscaledColor(material, "_Color");
    if (changeEmission) {
        SetGrayscaledColor(material, "_Emission");
    }
}

}  // namespace

void SetGrayscaledColor(platform::Material& material, std::string_view propertyName) {
    if (!material.HasProperty(propertyName)) {
        return;
    }
    const platform::Color c = material.GetColor(propertyName);
    // The weights sum to 0.9, so white turns to 0.9 grey, and (1, 0.5, 0) to 0.45.
    const float g = GreyWeight * c.r + GreyWeight * c.g + GreyWeight * c.b;
    material.SetColor(propertyName, platform::Color{g, g, g, 1.0f});
}

void SetCharacterDeathColors(CharacterCustomizer* customizer, bool changeEmission) {
    if (customizer == nullptr) {
        return;
    }
    if (customizer->SkinRenderer != nullptr) {
        for (platform::Material* material : customizer->SkinRenderer->Materials()) {
            GreyMaterial(*material, changeEmission);
        }
    }
    if (platform::Material* hair = customizer->GetCurrentHairMaterial()) {
        GreyMaterial(*hair, changeEmission);
    }
}

void Enemy::Reflect(platform::TypeBuilder<Enemy>& type) {
    type.Field("_combat", &Enemy::_combat)
        .Field("_changeDeathColorEmission", &Enemy::_changeDeathColorEmission)
        .Field("_customizer", &Enemy::_customizer);
}

void Enemy::Init() {
    Character::Init();
    _tempHandler = Object().GetComponent<TemporaryObject>();
}

void Enemy::Die() {
    Character::Die();
    // Done before the hub is told, so its subscribers see a group without this enemy.
    LeaveGroup();
    if (_tempHandler != nullptr) {
        _tempHandler->StartDeactivating();
    }
    if (_combat != nullptr) {
        // Clears the combat's target, so its OnLateFrame neither turns the body nor bends the
        // spine any more.
        _combat->StopTurning();
    }
    if (_customizer != nullptr) {
        _customizer->SetDeathFace();
    }
    SetDeathMaterials();
    EventsManager* hub = EventsManager::Instance;
    if (hub != nullptr && hub->OnEnemyDie.HasSubscribers()) {
        hub->EnemyDeathAction();
    }
}

void Enemy::CallReaction(platform::SceneObject* player) {
    if (!IsDead() && _combat != nullptr) {
        _combat->SetTargetTransform(player);
    }
}

void Enemy::CallFirefight() {
    if (!IsDead() && _combat != nullptr) {
        _combat->StartAim();
    }
}

void Enemy::CallShoot(platform::Vec3 targetPos) {
    if (!IsDead() && _combat != nullptr) {
        _combat->Shoot(targetPos);
    }
}

void Enemy::SetDeathMaterials() {
    SetCharacterDeathColors(_customizer, _changeDeathColorEmission);
}

// The group is the waypoint's list, shared with the attack controller: leaving it removes the enemy
// from both.
void Enemy::LeaveGroup() {
    std::vector<Target*>& group = TargetsGroup();
    // Removes each occurrence, keeps the others in order and does nothing if the enemy is absent.
    // Erasing invalidates vector iterators, so a loop over the group can't rely on its own across
    // a death.
    group.erase(std::remove(group.begin(), group.end(), this), group.end());
}

}  // namespace game
