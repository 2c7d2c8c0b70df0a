#pragma once

#include "frontend/Gl.h"
#include "frontend/MeshData.h"

namespace frontend {

// Triangles uploaded once to GPU buffers: attribute 0 the position, 1 the normal, 2 the texture
// coordinates.
class GpuMesh {
public:
    explicit GpuMesh(const MeshData& data);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Draws every triangle with the program and uniforms in use.
    void Draw() const;
    bool Empty() const { return _indexCount == 0; }

private:
    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLsizei _indexCount = 0;
};

}  // namespace frontend
