#pragma once

#include <array>
#include <map>
#include <memory>

#include "frontend/GpuMesh.h"
#include "platform/render/Mesh.h"

namespace frontend {

// The GPU copies of the built-in shapes (made on first use, each level of detail of a round one
// together)
// and of mesh files (made on first use, dropped once the file's asset is gone).
class MeshCache {
public:
    // Steps around a round shape at each level of detail, finest last.
    static constexpr std::array<int, 3> RoundSlices{8, 16, 32};

    // What the mesh draws at full detail; null for an empty mesh.
    const GpuMesh* Find(const platform::Mesh& mesh);
    // What the mesh draws when it covers `pixelRadius` pixels of the screen around its centre:
    // a round shape in as few steps as keep its outline within half a pixel of the true curve
    // (full detail for a large or unknown size); any other mesh as Find gives it.
    const GpuMesh* Find(const platform::Mesh& mesh, float pixelRadius);

private:
    struct Uploaded {
        std::weak_ptr<const platform::MeshAsset> asset;
        std::unique_ptr<GpuMesh> mesh;
    };
    using Detailed = std::array<std::unique_ptr<GpuMesh>, RoundSlices.size()>;

    const GpuMesh* Shape(platform::MeshShape shape, std::size_t detail);

    std::array<Detailed, static_cast<std::size_t>(platform::MeshShape::Asset)> _shapes;
    std::map<const platform::MeshAsset*, Uploaded> _files;
};

}  // namespace frontend
