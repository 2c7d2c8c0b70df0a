#pragma once

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace platform {

// Draws a character's body mesh with the object's world matrix, like a mesh renderer: mesh files
// carry no skin weights, so the bones move the body parts that are objects of their own. A
// character's skin swaps this renderer's materials and mesh as one.
class SkinnedMeshRenderer : public Renderer {
public:
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& type);

    const Mesh& GetMesh() const { return _mesh; }
    void SetMesh(Mesh mesh) { _mesh = std::move(mesh); }

private:
    Mesh _mesh;
};

}  // namespace platform
