#include "frontend/MeshCache.h"

namespace frontend {

const GpuMesh* MeshCache::Find(const platform::Mesh& mesh) {
    if (mesh.Empty()) {
        return nullptr;
    }
    if (mesh.Shape() != platform::MeshShape::Asset) {
        auto& shape = _shapes[static_cast<std::size_t>(mesh.Shape())];
        if (shape == nullptr) {
            shape = std::make_unique<GpuMesh>(MeshData::ForShape(mesh.Shape()));
        }
        return shape.get();
    }
    const auto& asset = mesh.File();
    Uploaded& uploaded = _files[asset.get()];
    // An address may come back for another asset after the first is freed.
    if (uploaded.mesh == nullptr || uploaded.asset.lock() != asset) {
        uploaded.asset = asset;
        uploaded.mesh = std::make_unique<GpuMesh>(MeshData::FromAsset(*asset));
    }
    return uploaded.mesh.get();
}

}  // namespace frontend
