#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/render/Material.h"

namespace platform {

// What every renderer has: its material slots and its enabled flag (a renderer draws while it is
// live). Each slot holds a shared material (the loaded asset, as authored) and, once asked for, the
// renderer's own copy of it, which is what the slot then draws.
class Renderer : public Behaviour {
public:
    ~Renderer() override = 0;

    static void Reflect(TypeBuilder<Renderer>& type);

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

    std::size_t MaterialCount() const { return _materials.size(); }
    // What the slot draws: its own copy when one was made, else its shared material (may be null).
    const platform::Material* DrawnMaterial(std::size_t slot) const;

    // Local to world, with the object's scale.
    Mat4 WorldMatrix() const;

private:
    std::vector<std::shared_ptr<const platform::Material>> _materials;
    // Parallel to _materials once a copy was asked for; null entries have no copy yet.
    std::vector<std::shared_ptr<platform::Material>> _ownMaterials;
};

}  // namespace platform
