/*
 * Loads a triangle mesh from JSON, checking that every index names a vertex and that normals, if
 * given, match the vertices in number. The vertices are read first because their count bounds the
 * indices. One error anywhere means no mesh is returned, though reading goes on to report the
 * rest.
 */
#include "platform/render/MeshAsset.h"

#include "platform/data/JsonReader.h"

namespace platform {

namespace {

void ReadTriangles(const Json& value, std::size_t vertexCount, std::vector<std::array<std::uint32_t, 3>>& out,
                   LoadContext& context) {
    if (!value.is_array()) {
        context.Error("expected a list of triangles, each [a, b, c] of vertex indices");
        return;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto step = context.Enter(i);
        const Json& triangle = value[i];
        std::array<std::uint32_t, 3> indices{};
        // Once this turns false the corner loop stops, so a triangle that is not a list of three
        // is never indexed.
        bool sound = triangle.is_array() && triangle.size() == 3;
        for (std::size_t corner = 0; sound && corner < 3; ++corner) {
            const Json& index = triangle[corner];
            // Negative and fractional numbers are refused by type. The comparison is made in 64
            // bits before narrowing, as 4294967296 would otherwise become index 0.
            sound = index.is_number_unsigned() && index.get<std::uint64_t>() < vertexCount;
            if (sound) {
                indices[corner] = index.get<std::uint32_t>();
            }
        }
        if (!sound) {
            context.Error("expected [a, b, c] of vertex indices below " + std::to_string(vertexCount));
            // Skips only this triangle, so that later bad ones are reported too.
            continue;
        }
        out.push_back(indices);
    }
}

}  // namespace

std::shared_ptr<MeshAsset> MeshAsset::LoadAsset(const AssetSource& source, LoadErrors& errors) {
    const auto document = ReadJsonFile(source.file, source.name, errors);
    if (!document) {
        return nullptr;
    }
    if (!document->is_object() || !document->contains("vertices") || !document->contains("triangles")) {
        errors.Add(source.name, "", "a mesh file is an object with \"vertices\" and \"triangles\"");
        return nullptr;
    }
    // Errors already in the caller's list must not fail this mesh.
    const std::size_t errorsBefore = errors.Count();
    // A mesh names no component, so its values read through a context with no types.
    LoadContext context(source.library, source.name, errors);
    CheckKeys(*document, {"vertices", "triangles"}, {"normals"}, context);
    auto mesh = std::make_shared<MeshAsset>();
    ReadOptional(*document, "vertices", mesh->_vertices, context);
    ReadOptional(*document, "normals", mesh->_normals, context);
    {
        auto step = context.Enter("triangles");
        // The key is known to exist from the check at the top.
        ReadTriangles((*document)["triangles"], mesh->_vertices.size(), mesh->_triangles, context);
    }
    // Missing or empty normals are accepted; a partial list is not.
    if (!mesh->_normals.empty() && mesh->_normals.size() != mesh->_vertices.size()) {
        auto step = context.Enter("normals");
        context.Error("expected one normal per vertex (" + std::to_string(mesh->_vertices.size()) +
                      "), found " + std::to_string(mesh->_normals.size()));
    }
    return errors.Count() == errorsBefore ? mesh : nullptr;
}

}  // namespace platform
