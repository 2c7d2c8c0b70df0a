#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Color.h"

namespace platform {
class AnimationController;
class Material;
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace platform

namespace game {

class CustomizeElement;
class CustomizeHair;
class CustomizeSkin;
class CustomizeWeapon;
class FiringSystem;

// The interchangeable parts of one character's look. The random look is rolled while the level is
// authored (`stillshot roll-look`) and stored with the scene; in play the customizer serves the
// character's death (the death face, the hair to grey) and hands its combat the chosen weapon's
// firing system.
//
// Authored lists: an empty entry of Hairs or Accessories stands for going without; HairColors is not
// empty while RandomizeHairColor is on; Weapons and Skins have no empty entries.
class CharacterCustomizer : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<CharacterCustomizer>& type);

    // Picks hair style, hair colour, accessory, weapon and skin, in that order, each when its flag
    // is on, with the engine's random numbers.
    void RandomizeCharacter();
    void SetWeapon(CustomizeWeapon& weapon);
    void SetSkin(const CustomizeSkin& skin);
    void SetHairColor(const platform::Color& color, bool changeEmmision);
    // The own material of the first listed hair style whose object is itself active; null when bald.
    platform::Material* GetCurrentHairMaterial() const;
    // Swaps the face shown to the death face of the skin whose living face it is.
    void SetDeathFace();

    bool RandomizeHairs = true;
    std::vector<CustomizeHair*> Hairs;
    bool RandomizeHairColor = true;
    std::vector<platform::Color> HairColors;
    bool RandomizeAccessories = true;
    std::vector<CustomizeElement*> Accessories;
    bool RandomizeWeapon = true;
    std::vector<CustomizeWeapon*> Weapons;
    platform::AnimationController* CharacterAnimator = nullptr;
    game::FiringSystem* FiringSystem = nullptr;
    bool RandomizeSkins = true;
    platform::SkinnedMeshRenderer* SkinRenderer = nullptr;
    std::vector<CustomizeSkin*> Skins;
    // The face's mesh holder and its renderer (a mesh renderer holds its own mesh, so both usually
    // name the same face object).
    platform::MeshRenderer* FaceMesh = nullptr;
    platform::MeshRenderer* FaceRenderer = nullptr;

private:
    void SetRandomHairs();
    void SetRandomAccessories();
    void SetRandomWeapons();
    void SetRandomSkins();
    template <class Item>
    static void DisableItems(const std::vector<Item*>& items);
    // An index drawn uniformly below `count`, which is not zero.
    int RandomIndex(std::size_t count) const;
};

}  // namespace game
