/*
 * Chooses and applies a character's look: hair style, accessory, weapon and skin out of authored
 * lists. RandomizeCharacter runs the flagged random pickers; those for weapon and skin draw an
 * entry and hand it to SetWeapon or SetSkin, while hair and accessories are switched directly.
 * SetWeapon also leaves the weapon's firing system in FiringSystem, which EnemyCombat copies once
 * in its OnStart, so the weapon has to be set before that. At death SetDeathFace and
 * GetCurrentHairMaterial work from what the face renderer and the hair objects hold at that
 * moment, not from a remembered choice.
 */
#include "characters/CharacterCustomizer.h"

#include <cstdint>

#include "characters/CustomizeElement.h"
#include "characters/CustomizeHair.h"
#include "characters/CustomizeSkin.h"
#include "characters/CustomizeWeapon.h"
#include "platform/anim/AnimationController.h"
#include "platform/engine/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "weapons/FiringSystem.h"

namespace game {

void CharacterCustomizer::Reflect(platform::TypeBuilder<CharacterCustomizer>& type) {
    type.Field("RandomizeHairs", &CharacterCustomizer::RandomizeHairs)
        .Field("Hairs", &CharacterCustomizer::Hairs)
        .Field("RandomizeHairColor", &CharacterCustomizer::RandomizeHairColor)
        .Field("HairColors", &CharacterCustomizer::HairColors)
        .Field("RandomizeAccessories", &CharacterCustomizer::RandomizeAccessories)
        .Field("Accessories", &CharacterCustomizer::Accessories)
        .Field("RandomizeWeapon", &CharacterCustomizer::RandomizeWeapon)
        .Field("Weapons", &CharacterCustomizer::Weapons)
        .Field("CharacterAnimator", &CharacterCustomizer::CharacterAnimator)
        .Field("FiringSystem", &CharacterCustomizer::FiringSystem)
        .Field("RandomizeSkins", &CharacterCustomizer::RandomizeSkins)
        .Field("SkinRenderer", &CharacterCustomizer::SkinRenderer)
        .Field("Skins", &CharacterCustomizer::Skins)
        .Field("FaceMesh", &CharacterCustomizer::FaceMesh)
        .Field("FaceRenderer", &CharacterCustomizer::FaceRenderer)
        .Rule("HairColors lists a colour while RandomizeHairColor is on",
              [](const CharacterCustomizer& customizer) {
                  // Colours are needed only when a hair style can be drawn, so an empty HairColors
                  // still passes with RandomizeHairs off or Hairs empty.
                  return !customizer.RandomizeHairColor || !customizer.RandomizeHairs ||
                         customizer.Hairs.empty() || !customizer.HairColors.empty();
              });
}

void CharacterCustomizer::RandomizeCharacter() {
    if (RandomizeHairs) {
        SetRandomHairs();
    }
    if (RandomizeAccessories) {
        SetRandomAccessories();
    }
    if (RandomizeWeapon) {
        SetRandomWeapons();
    }
    if (RandomizeSkins) {
        SetRandomSkins();
    }
}

void CharacterCustomizer::SetWeapon(CustomizeWeapon& weapon) {
    // Without an animator nothing changes: the weapons shown and FiringSystem stay as they were.
    if (CharacterAnimator == nullptr) {
        return;
    }
    // Switching the list off comes first, since the chosen weapon may be in it and would otherwise
    // be hidden again.
    DisableItems(Weapons);
    weapon.EnableItem();
    CharacterAnimator->SetAnimationSet(weapon.AppropriateController());
    FiringSystem = weapon.FiringSystem();
}

void CharacterCustomizer::SetSkin(const CustomizeSkin& skin) {
    if (SkinRenderer == nullptr) {
        return;
    }
    skin.ApplySkin(*SkinRenderer, FaceRenderer, FaceMesh);
}

void CharacterCustomizer::SetHairColor(const platform::Color& color, bool changeEmmision) {
    // Hidden styles are painted too, but one with a default material loses that "_Color" when
    // CustomizeHair::EnableItem shows it.
    for (CustomizeHair* hair : Hairs) {
        if (hair != nullptr) {
            hair->SetColor(color, changeEmmision);
        }
    }
}

platform::Material* CharacterCustomizer::GetCurrentHairMaterial() const {
    for (const CustomizeHair* hair : Hairs) {
        if (hair != nullptr && hair->Object().ActiveSelf()) {
            return hair->CurrentMaterial();
        }
    }
    return nullptr;
}

// Faces are compared as the shared material assets the renderer and the skins name: a loaded asset
// is one object, however many files name it.
void CharacterCustomizer::SetDeathFace() {
    if (FaceRenderer == nullptr) {
        return;
    }
    for (const CustomizeSkin* skin : Skins) {
        // A skin without a living face is passed over, so it can't match a renderer that has no
        // material.
        if (skin != nullptr && skin->FaceMaterial() != nullptr &&
            skin->FaceMaterial() == FaceRenderer->SharedMaterial()) {
            FaceRenderer->SetSharedMaterial(skin->DeathFaceMaterial());
        }
    }
}

void CharacterCustomizer::SetRandomHairs() {
    if (Hairs.empty()) {
        return;
    }
    DisableItems(Hairs);
    CustomizeHair* hair = Hairs[static_cast<std::size_t>(RandomIndex(Hairs.size()))];
    // An empty entry was drawn: the listed styles are already off, so the character is bald.
    if (hair == nullptr) {
        return;
    }
    hair->EnableItem();
    // The colour follows EnableItem, which resets "_Color" to the style's default and would wipe a
    // colour set earlier.
    if (RandomizeHairColor && !HairColors.empty()) {
        hair->SetColor(HairColors[static_cast<std::size_t>(RandomIndex(HairColors.size()))], true);
    }
}

void CharacterCustomizer::SetRandomAccessories() {
    if (Accessories.empty()) {
        return;
    }
    DisableItems(Accessories);
    if (CustomizeElement* accessory =
            Accessories[static_cast<std::size_t>(RandomIndex(Accessories.size()))]) {
        accessory->EnableItem();
    }
}

void CharacterCustomizer::SetRandomWeapons() {
    if (Weapons.empty()) {
        return;
    }
    if (CustomizeWeapon* weapon = Weapons[static_cast<std::size_t>(RandomIndex(Weapons.size()))]) {
        SetWeapon(*weapon);
    }
}

void CharacterCustomizer::SetRandomSkins() {
    // Checked before the draw, so no random number is spent on a skin that couldn't be applied.
    if (SkinRenderer == nullptr || Skins.empty()) {
        return;
    }
    if (const CustomizeSkin* skin = Skins[static_cast<std::size_t>(RandomIndex(Skins.size()))]) {
        SetSkin(*skin);
    }
}

template <class Item>
void CharacterCustomizer::DisableItems(const std::vector<Item*>& items) {
    for (Item* item : items) {
        if (item != nullptr) {
            item->DisableItem();
        }
    }
}

int CharacterCustomizer::RandomIndex(std::size_t count) const {
    // The upper bound is exclusive: a count of 3 yields 0, 1 or 2.
    return GetEngine().GetRandom().Range(0, static_cast<std::int32_t>(count));
}

}  // namespace game
