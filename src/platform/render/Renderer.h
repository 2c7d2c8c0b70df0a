#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/render/Material.h"

namespace platform {

class SkinnedMeshRenderer;

// What every renderer has: its material slots and its enabled flag (a renderer draws while it is
// live). Each slot holds a shared material (the loaded asset, as authored) and, once asked for, the
// renderer's own copy of it, which is what the slot then draws.
//
// A renderer may instead draw with another's palette: with a `_materialSource` it draws one slot,
// slot `_materialSlot` of the source (the source's own copy once one was made, else its shared
// material; the source's own material source is not followed), and its own slots are not drawn.
// So the limbs of a body follow its skin renderer: a skin swap or an edit of the skin's own copies
// shows on every limb, and on no other body.
//
// Authored `_colors` (colour property name to colour) recolour this renderer alone: when it is
// created they are set on the own copy of every slot, so other renderers sharing the material keep
// its colours.
class Renderer : public Behaviour {
public:
    ~Renderer() override = 0;

    static void Reflect(TypeBuilder<Renderer>& type);

    void OnCreate() override;

    // The renderer's own copy of the first slot's material, made on the first request (a blank
    // material when the slot is empty); nullptr when the renderer has no slot.
    platform::Material* Material();
    // The own copies of every slot, made as needed, in slot order.
    std::vector<platform::Material*> Materials();

    // The first slot's shared material, unchanged by edits of the own copy; null when there is none.
    std::shared_ptr<const platform::Material> SharedMaterial() const;
    const std::vector<std::shared_ptr<const platform::Material>>& SharedMaterials() const {
        return _materials;
    }
    // Replaces the first slot (adding one to a renderer without slots); that slot's own copy is dropped.
    void SetSharedMaterial(std::shared_ptr<const platform::Material> material);
    // Replaces every slot; every own copy is dropped.
    void SetSharedMaterials(std::vector<std::shared_ptr<const platform::Material>> materials);

    // The slots drawn: one for a renderer with a material source, else its own slots.
    std::size_t MaterialCount() const { return _materialSource != nullptr ? 1 : _materials.size(); }
    // What the slot draws: with a material source, the source's material of the chosen slot (null
    // beyond the source's slots); else its own copy when one was made, else its shared
    // material (may be null).
    const platform::Material* DrawnMaterial(std::size_t slot) const;

    const SkinnedMeshRenderer* MaterialSource() const { return _materialSource; }
    int MaterialSlot() const { return _materialSlot; }
    void SetMaterialSource(SkinnedMeshRenderer* source, int slot);

    // The authored colour overrides, by property name; set on the own copies at creation.
    const std::map<std::string, Color, std::less<>>& Colors() const { return _colors; }

    // Local to world, with the object's scale.
    Mat4 WorldMatrix() const;

private:
    // The slot's own copy when one was made, else its shared material; ignores a material source.
    const platform::Material* OwnSlotMaterial(std::size_t slot) const;

    std::vector<std::shared_ptr<const platform::Material>> _materials;
    // Parallel to _materials once a copy was asked for; null entries have no copy yet.
    std::vector<std::shared_ptr<platform::Material>> _ownMaterials;
    SkinnedMeshRenderer* _materialSource = nullptr;
    int _materialSlot = 0;  // a slot index of the source, from 0
    std::map<std::string, Color, std::less<>> _colors;
};

}  // namespace platform
