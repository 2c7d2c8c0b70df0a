#pragma once

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace platform {

// Draws a mesh with the object's world matrix. A mesh is one part: each material slot is drawn over
// the whole of it, in slot order.
class MeshRenderer : public Renderer {
public:
    static void Reflect(TypeBuilder<MeshRenderer>& type);

    const Mesh& GetMesh() const { return _mesh; }
    void SetMesh(Mesh mesh) { _mesh = std::move(mesh); }

private:
    Mesh _mesh;
};

}  // namespace platform
