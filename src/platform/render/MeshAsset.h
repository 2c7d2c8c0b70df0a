#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/data/AssetLibrary.h"
#include "platform/math/Math.h"

namespace platform {

// A triangle mesh authored as a file, in the object's local space (world units):
//   {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [[0, 1, 2]],
//    "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1]]}
// Triangles wind clockwise seen from their front. Normals are optional, one per vertex.
class MeshAsset : public Asset {
public:
    static constexpr const char* AssetKind = "a mesh";
    static std::shared_ptr<MeshAsset> LoadAsset(const AssetSource& source, LoadErrors& errors);

    const std::vector<Vec3>& Vertices() const { return _vertices; }
    const std::vector<std::array<std::uint32_t, 3>>& Triangles() const { return _triangles; }
    // Empty, or one per vertex.
    const std::vector<Vec3>& Normals() const { return _normals; }

private:
    std::vector<Vec3> _vertices;
    std::vector<std::array<std::uint32_t, 3>> _triangles;
    std::vector<Vec3> _normals;
};

}  // namespace platform
