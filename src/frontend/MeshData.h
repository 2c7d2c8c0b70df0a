#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshAsset.h"

namespace frontend {

// One corner of a triangle as the GPU takes it: position and unit normal in the mesh's local space
// (world units), texture coordinates with v up.
struct MeshVertex {
    platform::Vec3 position{0.0f};
    platform::Vec3 normal{0.0f, 1.0f, 0.0f};
    platform::Vec2 uv{0.0f};
};

// Triangles ready for upload: vertices and three indices a triangle.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    // Steps around a round shape (sphere, capsule, cylinder) at full detail; a sphere or a capsule
    // takes half as many from pole to pole.
    static constexpr int FullRoundSlices = 32;

    // The built-in shapes, with the sizes platform::MeshShape documents and outward normals; empty
    // for None and Asset. Round shapes at full detail.
    static MeshData ForShape(platform::MeshShape shape);
    // The same with round shapes in `roundSlices` steps around (a multiple of 4, at least 8); the
    // other shapes do not change.
    static MeshData ForShape(platform::MeshShape shape, int roundSlices);
    // A mesh file's triangles; where the file gives no normals, each vertex takes the area-weighted
    // mean of its triangles' front normals (triangles wind clockwise seen from the front). No texture
    // coordinates: files carry none.
    static MeshData FromAsset(const platform::MeshAsset& asset);
};

}  // namespace frontend
