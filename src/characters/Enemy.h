#pragma once

#include <string_view>

#include "characters/Character.h"
#include "characters/ICallCombat.h"
#include "characters/ICallReaction.h"
#include "characters/IChangableDeathMaterials.h"

namespace platform {
class Material;
}

namespace game {

class CharacterCustomizer;
class EnemyCombat;
class TemporaryObject;

// Greys a colour property: c becomes (g, g, g, 1) with g = 0.3·r + 0.3·g + 0.3·b (equal weights,
// not luminance). A material without the property keeps it as it was.
void SetGrayscaledColor(platform::Material& material, std::string_view propertyName);
// Greys a dead character: every own material of the customizer's body renderer, then its current
// hair; "_Emission" too when changeEmission. Other characters sharing the material assets keep
// their colours.
void SetCharacterDeathColors(CharacterCustomizer* customizer, bool changeEmission);

// A character along the hero's path that notices the hero, aims and fires one shot back. Dying, it
// leaves its group, turns grey with its death face, is switched off after a while and announces its
// death on the hub.
class Enemy : public Character, public ICallReaction, public ICallCombat, public IChangableDeathMaterials {
public:
    static void Reflect(platform::TypeBuilder<Enemy>& type);

    void Die() override;

    // A dead enemy ignores all three.
    void CallReaction(platform::SceneObject* player) override;
    void CallFirefight() override;
    void CallShoot(platform::Vec3 targetPos) override;

    void SetDeathMaterials() override;

protected:
    void Init() override;

private:
    void LeaveGroup();

    EnemyCombat* _combat = nullptr;
    bool _changeDeathColorEmission = true;
    CharacterCustomizer* _customizer = nullptr;
    // Found at start on the enemy's own object; without one the dead enemy stays visible.
    TemporaryObject* _tempHandler = nullptr;
};

}  // namespace game
