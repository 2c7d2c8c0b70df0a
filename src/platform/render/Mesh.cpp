/*
 * Translates a mesh field between JSON and Mesh: null is no mesh, a shape name is a built-in
 * shape, and other text is the path of a mesh file. When a read fails, the target keeps its
 * earlier value.
 */
#include "platform/render/Mesh.h"

#include <array>
#include <string_view>

namespace platform {

namespace {

// The order must match MeshShape, because Read turns an index into an enumerator and Write does
// the reverse.
constexpr std::array<std::string_view, 8> ShapeNames{"None",     "Box",   "Sphere", "Capsule",
                                                     "Cylinder", "Plane", "Quad",   "Asset"};

}  // namespace

void FieldTraits<Mesh>::Read(const Json& value, Mesh& out, LoadContext& context) {
    if (value.is_null()) {
        out = Mesh();
        return;
    }
    if (!value.is_string()) {
        context.Error(
            "expected a shape (Box, Sphere, Capsule, Cylinder, Plane, Quad) or the path of a mesh file, "
            "found " +
            DescribeJsonType(value));
        return;
    }
    const std::string text = value.get<std::string>();
    // "None" and "Asset" name no shape: the first is authored as null, the second by a path.
    for (std::size_t i = 1; i + 1 < ShapeNames.size(); ++i) {
        if (ShapeNames[i] == text) {
            // "Capsule" matches at index 3, which is MeshShape::Capsule. The match is exact, so
            // "capsule" would be taken as a path.
            out = Mesh::Primitive(static_cast<MeshShape>(i));
            return;
        }
    }
    LoadErrors assetErrors;
    auto asset = context.Assets().Load<MeshAsset>(text, assetErrors);
    // The file's own errors come first; the error below then adds which field asked for the mesh.
    context.Errors().Append(assetErrors);
    if (asset == nullptr) {
        context.Error("cannot load the mesh '" + text +
                      "'; a mesh is Box, Sphere, Capsule, Cylinder, Plane, Quad or the path of a mesh file");
        return;
    }
    out = Mesh::FromAsset(std::move(asset));
}

Json FieldTraits<Mesh>::Write(const Mesh& value) {
    switch (value.Shape()) {
        case MeshShape::None:
            return nullptr;
        case MeshShape::Asset:
            return value.File()->AssetName();
        default:
            return std::string(ShapeNames[static_cast<std::size_t>(value.Shape())]);
    }
}

}  // namespace platform
