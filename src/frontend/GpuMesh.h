#pragma once

#include "frontend/Gl.h"
#include "frontend/MeshData.h"

namespace frontend {

// Triangles uploaded once to GPU buffers: attribute 0 the position, 1 the normal, 2 the texture
// coordinates, in the mesh's vertex array; the indices in its element buffer. Made with the vertex
// array binding it found left as it was. Keeps its own copy of the triangles, for the surfaces that
// are drawn merged into one stream (SurfaceBatch).
class GpuMesh {
public:
    explicit GpuMesh(const MeshData& data);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    GLuint VertexArray() const { return _vertexArray; }
    GLsizei IndexCount() const { return _indexCount; }
    const MeshData& Data() const { return _data; }
    bool Empty() const { return _indexCount == 0; }
    // A sphere around every vertex, in the mesh's local space (world units).
    platform::Vec3 BoundsCentre() const { return _boundsCentre; }
    float BoundsRadius() const { return _boundsRadius; }

private:
    MeshData _data;
    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLsizei _indexCount = 0;
    platform::Vec3 _boundsCentre{0.0f};
    float _boundsRadius = 0.0f;
};

}  // namespace frontend
