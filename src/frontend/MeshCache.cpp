#include "frontend/MeshCache.h"

#include <cmath>
#include <numbers>

namespace frontend {

namespace {

// Half a pixel: the farthest the outline of a coarser round shape may fall inside the true curve.
constexpr float MaxOutlineError = 0.5f;

bool IsRound(platform::MeshShape shape) {
    return shape == platform::MeshShape::Sphere || shape == platform::MeshShape::Capsule ||
           shape == platform::MeshShape::Cylinder;
}

// The coarsest level whose outline stays within the error: n steps around a circle of radius r
// pixels fall short of it by r (1 − cos(π/n)) ≈ r π² / (2 n²) at most.
std::size_t DetailFor(float pixelRadius) {
    const float wanted = std::numbers::pi_v<float> * std::sqrt(pixelRadius / (2.0f * MaxOutlineError));
    for (std::size_t detail = 0; detail + 1 < MeshCache::RoundSlices.size(); ++detail) {
        if (static_cast<float>(MeshCache::RoundSlices[detail]) >= wanted) {
            return detail;
        }
    }
    return MeshCache::RoundSlices.size() - 1;
}

}  // namespace

const GpuMesh* MeshCache::Shape(platform::MeshShape shape, std::size_t detail) {
    Detailed& levels = _shapes[static_cast<std::size_t>(shape)];
    // Every level at once, so that a shape moving nearer or farther never uploads in mid-play.
    if (levels[detail] == nullptr) {
        for (std::size_t level = 0; level < levels.size(); ++level) {
            levels[level] = std::make_unique<GpuMesh>(MeshData::ForShape(shape, RoundSlices[level]));
        }
    }
    return levels[detail].get();
}

const GpuMesh* MeshCache::Find(const platform::Mesh& mesh) {
    if (mesh.Empty()) {
        return nullptr;
    }
    if (mesh.Shape() != platform::MeshShape::Asset) {
        return Shape(mesh.Shape(), RoundSlices.size() - 1);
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

const GpuMesh* MeshCache::Find(const platform::Mesh& mesh, float pixelRadius) {
    // A NaN radius fails the test and draws at full detail.
    if (mesh.Empty() || !IsRound(mesh.Shape()) || !(pixelRadius >= 0.0f)) {
        return Find(mesh);
    }
    return Shape(mesh.Shape(), DetailFor(pixelRadius));
}

}  // namespace frontend
