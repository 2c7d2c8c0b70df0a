#pragma once

#include <array>
#include <map>
#include <memory>

#include "frontend/GpuMesh.h"
#include "platform/render/Mesh.h"

namespace frontend {

// The GPU copies of the built-in shapes (made on first use) and of mesh files (made on first use,
// dropped once the file's asset is gone).
class MeshCache {
public:
    // What the mesh draws; null for an empty mesh.
    const GpuMesh* Find(const platform::Mesh& mesh);

private:
    struct Uploaded {
        std::weak_ptr<const platform::MeshAsset> asset;
        std::unique_ptr<GpuMesh> mesh;
    };

    std::array<std::unique_ptr<GpuMesh>, static_cast<std::size_t>(platform::MeshShape::Asset)> _shapes;
    std::map<const platform::MeshAsset*, Uploaded> _files;
};

}  // namespace frontend
