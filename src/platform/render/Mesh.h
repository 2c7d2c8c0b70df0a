#pragma once

#include <memory>

#include "platform/data/FieldTraits.h"
#include "platform/render/MeshAsset.h"

namespace platform {

// The built-in shapes, in local space, centred on the origin unless said otherwise:
// Box 1 × 1 × 1; Sphere of diameter 1; Capsule and Cylinder of height 2 and diameter 1 along y;
// Plane 10 × 10 in x and z facing +y; Quad 1 × 1 in x and y facing −z (towards a camera looking
// along +z). Asset: the triangles of a mesh file.
enum class MeshShape { None, Box, Sphere, Capsule, Cylinder, Plane, Quad, Asset };

// What a renderer draws: a built-in shape or a mesh file. Authored as the shape's name ("Capsule")
// or the mesh file's path ("meshes/Barrel.json"); null for nothing.
class Mesh {
public:
    Mesh() = default;
    static Mesh Primitive(MeshShape shape) { return Mesh(shape, nullptr); }
    static Mesh FromAsset(std::shared_ptr<const MeshAsset> asset) {
        return asset != nullptr ? Mesh(MeshShape::Asset, std::move(asset)) : Mesh();
    }

    MeshShape Shape() const { return _shape; }
    // The mesh file's triangles when Shape() is Asset; null otherwise.
    const std::shared_ptr<const MeshAsset>& File() const { return _asset; }
    bool Empty() const { return _shape == MeshShape::None; }
    bool operator==(const Mesh&) const = default;

private:
    Mesh(MeshShape shape, std::shared_ptr<const MeshAsset> asset) : _shape(shape), _asset(std::move(asset)) {}

    MeshShape _shape = MeshShape::None;
    std::shared_ptr<const MeshAsset> _asset;
};

template <>
struct FieldTraits<Mesh> {
    static void Read(const Json& value, Mesh& out, LoadContext& context);
    static Json Write(const Mesh& value);
};

}  // namespace platform
