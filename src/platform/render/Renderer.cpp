/*
 * Manages a renderer's material slots as two parallel lists: shared assets that are never written
 * to, and private copies made on demand. Materials() is where copies are made; the setters drop
 * them, and DrawnMaterial picks between copy and shared asset, or passes the question to another
 * renderer's slots.
 */
#include "platform/render/Renderer.h"

#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/data/NumberRange.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform {

// A pure virtual destructor keeps the class abstract but still needs a body, since the destructor
// of each subclass calls it.
Renderer::~Renderer() = default;

void Renderer::Reflect(TypeBuilder<Renderer>& type) {
    // The slot starts at 0 because DrawnMaterial casts it to an unsigned index: -1 would become a
    // huge one and yield null.
    type.Field("_materials", &Renderer::_materials)
        .Field("_materialSource", &Renderer::_materialSource)
        .Field("_materialSlot", &Renderer::_materialSlot,
               NumberRange::Between(0.0, std::numeric_limits<int>::max()))
        .Field("_colors", &Renderer::_colors);
}

void Renderer::OnCreate() {
    // Without overrides no own copy is made: the slots keep drawing the shared materials.
    if (_colors.empty()) {
        return;
    }
    // Materials() hands out the private copies, so the colours set here never reach the shared
    // assets.
    for (platform::Material* material : Materials()) {
        for (const auto& [name, color] : _colors) {
            material->SetColor(name, color);
        }
    }
}

platform::Material* Renderer::Material() {
    if (_materials.empty()) {
        return nullptr;
    }
    // Copies every slot, not just the first: on a renderer with three slots, the first call makes
    // three copies.
    return Materials().front();
}

std::vector<platform::Material*> Renderer::Materials() {
    // Matches the copies to the slots. Existing copies are kept, so earlier edits and pointers
    // already handed out survive repeated calls; added entries start null and are filled below.
    _ownMaterials.resize(_materials.size());
    std::vector<platform::Material*> own;
    own.reserve(_materials.size());
    for (std::size_t slot = 0; slot < _materials.size(); ++slot) {
        if (_ownMaterials[slot] == nullptr) {
            _ownMaterials[slot] = _materials[slot] != nullptr
                                      ? std::make_shared<platform::Material>(*_materials[slot])
                                      : std::make_shared<platform::Material>();
        }
        own.push_back(_ownMaterials[slot].get());
    }
    return own;
}

std::shared_ptr<const platform::Material> Renderer::SharedMaterial() const {
    return _materials.empty() ? nullptr : _materials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<const platform::Material> material) {
    if (_materials.empty()) {
        _materials.push_back(std::move(material));
    } else {
        _materials.front() = std::move(material);
    }
    // The list stays empty until a copy is asked for, and front() needs an element. Resetting the
    // entry lets the slot draw the new shared material; a pointer that Material() returned earlier
    // must not be used after this.
    if (!_ownMaterials.empty()) {
        _ownMaterials.front() = nullptr;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<const platform::Material>> materials) {
    _materials = std::move(materials);
    _ownMaterials.clear();
}

void Renderer::SetMaterialSource(SkinnedMeshRenderer* source, int slot) {
    _materialSource = source;
    _materialSlot = slot;
}

// With _materialSlot 2, slot 0 here means the source's slot 2. Other slots give null, in step with
// MaterialCount() reporting one.
const platform::Material* Renderer::DrawnMaterial(std::size_t slot) const {
    if (_materialSource != nullptr) {
        // Only the source's own slots: a chain of sources is never followed, so none can loop.
        return slot == 0 ? _materialSource->OwnSlotMaterial(static_cast<std::size_t>(_materialSlot))
                         : nullptr;
    }
    return OwnSlotMaterial(slot);
}

const platform::Material* Renderer::OwnSlotMaterial(std::size_t slot) const {
    // The size is checked first because the copies may be fewer than the slots, or none at all.
    if (slot < _ownMaterials.size() && _ownMaterials[slot] != nullptr) {
        return _ownMaterials[slot].get();
    }
    return slot < _materials.size() ? _materials[slot].get() : nullptr;
}

Mat4 Renderer::WorldMatrix() const {
    return GetTransform().LocalToWorld();
}

}  // namespace platform
