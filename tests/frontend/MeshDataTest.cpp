#include "frontend/MeshData.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/data/AssetLibrary.h"
#include "support/TestEngine.h"

namespace frontend {
namespace {

using platform::MeshShape;
using platform::Vec3;

// At every level of detail the renderer draws round shapes at.
TEST(MeshData, BuildsEachShapeAtItsDocumentedSizeWithOutwardUnitNormals) {
    struct Case {
        const char* name;
        MeshShape shape;
        Vec3 min;
        Vec3 max;
        Vec3 outward;  // the normals point away from this axis point (the shape's core, or its back)
    };
    const std::vector<Case> cases{
        {"box", MeshShape::Box, Vec3(-0.5f), Vec3(0.5f), Vec3(0.0f)},
        {"sphere", MeshShape::Sphere, Vec3(-0.5f), Vec3(0.5f), Vec3(0.0f)},
        {"capsule", MeshShape::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, Vec3(0.0f)},
        {"cylinder", MeshShape::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, Vec3(0.0f)},
        {"plane", MeshShape::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {0.0f, -1.0f, 0.0f}},
        {"quad", MeshShape::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const int slices : {8, 16, MeshData::FullRoundSlices}) {
        for (const Case& entry : cases) {
            SCOPED_TRACE(std::string(entry.name) + " in " + std::to_string(slices) + " slices");
            const MeshData mesh = MeshData::ForShape(entry.shape, slices);
            ASSERT_FALSE(mesh.indices.empty());
            ASSERT_EQ(mesh.indices.size() % 3, 0u);
            Vec3 low(1e9f);
            Vec3 high(-1e9f);
            for (const MeshVertex& vertex : mesh.vertices) {
                low = glm::min(low, vertex.position);
                high = glm::max(high, vertex.position);
                EXPECT_NEAR(glm::length(vertex.normal), 1.0f, 1e-4f);
                // Convex shapes: a normal never points back toward the core (the y axis of round shapes).
                Vec3 core = entry.outward;
                if (entry.shape == MeshShape::Capsule || entry.shape == MeshShape::Cylinder) {
                    core.y = glm::clamp(vertex.position.y, -0.5f, 0.5f);
                }
                EXPECT_GE(glm::dot(vertex.normal, vertex.position - core), -1e-4f);
            }
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(low[axis], entry.min[axis], 1e-4f) << "axis " << axis;
                EXPECT_NEAR(high[axis], entry.max[axis], 1e-4f) << "axis " << axis;
            }
            for (const std::uint32_t index : mesh.indices) {
                EXPECT_LT(index, mesh.vertices.size());
            }
            // Every shape winds its triangles the same way (clockwise seen from the front: the cross
            // product of the edges points inward), since the window culls the faces it sees from behind.
            for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                const MeshVertex& a = mesh.vertices[mesh.indices[i]];
                const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
                const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
                const Vec3 edgeCross = glm::cross(b.position - a.position, c.position - a.position);
                if (glm::length(edgeCross) > 1e-8f) {
                    ASSERT_LT(glm::dot(edgeCross, a.normal + b.normal + c.normal), 0.0f)
                        << "triangle " << i / 3;
                }
            }
        }
    }
}

// A coarser round shape has fewer triangles, and a shape that is not round is the same at any detail.
TEST(MeshData, ACoarserRoundShapeHasFewerTrianglesAndAFlatOneNoFewer) {
    for (const MeshShape shape : {MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder}) {
        EXPECT_LT(MeshData::ForShape(shape, 8).indices.size(), MeshData::ForShape(shape, 16).indices.size());
        EXPECT_LT(MeshData::ForShape(shape, 16).indices.size(), MeshData::ForShape(shape).indices.size());
    }
    for (const MeshShape shape : {MeshShape::Box, MeshShape::Plane, MeshShape::Quad}) {
        EXPECT_EQ(MeshData::ForShape(shape, 8).indices, MeshData::ForShape(shape).indices);
    }
}

TEST(MeshData, AMeshFileWithoutNormalsGetsTheFrontNormalsOfItsClockwiseTriangles) {
    testing_support::TemporaryFolder folder;
    // Seen from −z (x right, y up), (0,0) → (0,1) → (1,0) runs clockwise: the front faces −z.
    folder.Write("meshes/Tri.json",
                 R"({"vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [[0, 1, 2]]})");
    platform::AssetLibrary library(folder.Path());
    platform::LoadErrors errors;
    const auto asset = library.Load<platform::MeshAsset>("meshes/Tri.json", errors);
    ASSERT_NE(asset, nullptr) << errors.Format();
    const MeshData mesh = MeshData::FromAsset(*asset);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    for (const MeshVertex& vertex : mesh.vertices) {
        EXPECT_NEAR(vertex.normal.z, -1.0f, 1e-6f);
    }
}

}  // namespace
}  // namespace frontend
