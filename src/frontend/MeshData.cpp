#include "frontend/MeshData.h"

#include <array>
#include <cmath>
#include <numbers>

namespace frontend {

namespace {

using platform::Vec2;
using platform::Vec3;

constexpr float Radius = 0.5f;

// A point of a shape's outline in the (radius, y) half-plane, with its normal there.
struct ProfilePoint {
    float radius;
    float y;
    float normalRadius;
    float normalY;
};

void AddQuad(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// Turns the outline, from top to bottom, once about the y axis in `slices` steps.
MeshData Lathe(const std::vector<ProfilePoint>& profile, int slices) {
    MeshData mesh;
    const auto rings = static_cast<std::uint32_t>(profile.size());
    for (std::uint32_t ring = 0; ring < rings; ++ring) {
        const ProfilePoint& point = profile[ring];
        for (int slice = 0; slice <= slices; ++slice) {
            const float angle =
                2.0f * std::numbers::pi_v<float> * static_cast<float>(slice) / static_cast<float>(slices);
            const float cosine = std::cos(angle);
            const float sine = std::sin(angle);
            mesh.vertices.push_back(MeshVertex{
                Vec3(point.radius * cosine, point.y, point.radius * sine),
                glm::normalize(Vec3(point.normalRadius * cosine, point.normalY, point.normalRadius * sine)),
                Vec2(static_cast<float>(slice) / static_cast<float>(slices),
                     1.0f - static_cast<float>(ring) / static_cast<float>(rings - 1))});
        }
    }
    const auto around = static_cast<std::uint32_t>(slices);
    const std::uint32_t stride = around + 1;
    for (std::uint32_t ring = 0; ring + 1 < rings; ++ring) {
        for (std::uint32_t slice = 0; slice < around; ++slice) {
            const std::uint32_t top = ring * stride + slice;
            const std::uint32_t bottom = top + stride;
            // The same winding as every other shape: clockwise seen from outside.
            AddQuad(mesh, top, bottom, bottom + 1, top + 1);
        }
    }
    return mesh;
}

// A half circle of the given radius from the top pole (0) to the bottom pole (π), or part of it,
// centred at height `centreY`.
void AddArc(std::vector<ProfilePoint>& profile, float fromAngle, float toAngle, int steps, float centreY) {
    for (int step = 0; step <= steps; ++step) {
        const float angle =
            fromAngle + (toAngle - fromAngle) * static_cast<float>(step) / static_cast<float>(steps);
        // The poles lie on the axis exactly (sin π is not 0 in floats), so that the triangles meeting
        // there are cleanly degenerate rather than slivers facing any way.
        const bool pole = angle == 0.0f || angle == std::numbers::pi_v<float>;
        const float s = pole ? 0.0f : std::sin(angle);
        const float c = std::cos(angle);
        profile.push_back({Radius * s, centreY + Radius * c, s, c});
    }
}

MeshData Box() {
    MeshData mesh;
    struct Face {
        Vec3 normal;
        Vec3 u;
        Vec3 v;
    };
    static constexpr std::array<Face, 6> Faces{{{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                                {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                                {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                                                {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                                                {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                                {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}}};
    for (const Face& face : Faces) {
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (const Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
            const Vec3 position =
                face.normal * 0.5f + face.u * (corner.x - 0.5f) + face.v * (corner.y - 0.5f);
            mesh.vertices.push_back({position, face.normal, corner});
        }
        AddQuad(mesh, first, first + 1, first + 2, first + 3);
    }
    return mesh;
}

// A flat square of the given side through the origin, spanned by u and v, facing `normal`.
MeshData Square(float side, Vec3 u, Vec3 v, Vec3 normal) {
    MeshData mesh;
    for (const Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
        mesh.vertices.push_back({(u * (corner.x - 0.5f) + v * (corner.y - 0.5f)) * side, normal, corner});
    }
    AddQuad(mesh, 0, 1, 2, 3);
    return mesh;
}

}  // namespace

MeshData MeshData::ForShape(platform::MeshShape shape) {
    return ForShape(shape, FullRoundSlices);
}

MeshData MeshData::ForShape(platform::MeshShape shape, int roundSlices) {
    using platform::MeshShape;
    constexpr float Pi = std::numbers::pi_v<float>;
    // Rounds from pole to pole in steps of the same angle as around.
    const int stacks = roundSlices / 2;
    std::vector<ProfilePoint> profile;
    switch (shape) {
        case MeshShape::Box:
            return Box();
        case MeshShape::Sphere:
            AddArc(profile, 0.0f, Pi, stacks, 0.0f);
            return Lathe(profile, roundSlices);
        case MeshShape::Capsule:
            // Half spheres at the ends of a straight middle: height 2 in all.
            AddArc(profile, 0.0f, Pi / 2.0f, stacks / 2, 1.0f - Radius);
            AddArc(profile, Pi / 2.0f, Pi, stacks / 2, Radius - 1.0f);
            return Lathe(profile, roundSlices);
        case MeshShape::Cylinder:
            // The caps and the side meet at rings of their own, so that each keeps its normal.
            profile = {{0.0f, 1.0f, 0.0f, 1.0f},    {Radius, 1.0f, 0.0f, 1.0f},   {Radius, 1.0f, 1.0f, 0.0f},
                       {Radius, -1.0f, 1.0f, 0.0f}, {Radius, -1.0f, 0.0f, -1.0f}, {0.0f, -1.0f, 0.0f, -1.0f}};
            return Lathe(profile, roundSlices);
        case MeshShape::Plane:
            return Square(10.0f, Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
        case MeshShape::Quad:
            return Square(1.0f, Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, -1));
        case MeshShape::None:
        case MeshShape::Asset:
            break;
    }
    return {};
}

MeshData MeshData::FromAsset(const platform::MeshAsset& asset) {
    MeshData mesh;
    const auto& positions = asset.Vertices();
    const auto& normals = asset.Normals();
    const bool authoredNormals = normals.size() == positions.size();
    mesh.vertices.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        mesh.vertices[i].position = positions[i];
        mesh.vertices[i].normal = authoredNormals ? normals[i] : Vec3(0.0f);
    }
    for (const auto& triangle : asset.Triangles()) {
        mesh.indices.insert(mesh.indices.end(), triangle.begin(), triangle.end());
        if (!authoredNormals) {
            const Vec3 a = positions[triangle[0]];
            // Clockwise from the front in the left-handed world: this cross product points out of the front.
            const Vec3 areaNormal = glm::cross(positions[triangle[1]] - a, positions[triangle[2]] - a);
            for (const std::uint32_t corner : triangle) {
                mesh.vertices[corner].normal += areaNormal;
            }
        }
    }
    for (MeshVertex& vertex : mesh.vertices) {
        const float length = glm::length(vertex.normal);
        vertex.normal = length > 0.0f ? vertex.normal / length : Vec3(0.0f, 1.0f, 0.0f);
    }
    return mesh;
}

}  // namespace frontend
