/*
 * Checks a mesh's index storage and that the same mesh data passes unchanged through filters,
 * copies and baking. An index is tested against the range of the current format, and a refused
 * change leaves both the triangles and the format as they were.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/render/Renderer.h"

namespace Platform {
namespace {

TEST(MeshTest, SixteenBitIndicesRefuseVerticesPastTheirRangeAndKeepTheMesh) {
    Mesh mesh;
    EXPECT_EQ(mesh.GetIndexFormat(), IndexFormat::UInt16);
    // No vertices are set: the check is against the index format, not the vertex count. 65535 is
    // the largest 16-bit value, and three indices of two bytes take 6 bytes.
    mesh.SetTriangles({0, 1, 65535});
    EXPECT_EQ(mesh.IndexBufferBytes(), 6u);
    EXPECT_THROW(mesh.SetTriangles({0, 1, 65536}), std::length_error);
    EXPECT_EQ(mesh.GetTriangles(), (std::vector<int>{0, 1, 65535}));

    mesh.SetIndexFormat(IndexFormat::UInt32);
    mesh.SetTriangles({0, 1, 65536});
    EXPECT_EQ(mesh.IndexBufferBytes(), 12u);
    // Narrowing is refused because the stored 65536 wouldn't fit.
    EXPECT_THROW(mesh.SetIndexFormat(IndexFormat::UInt16), std::length_error);
    EXPECT_EQ(mesh.GetIndexFormat(), IndexFormat::UInt32);
}

TEST(MeshTest, OneTypeServesRendererFiltersAndCopies) {
    auto mesh = std::make_shared<Mesh>("quad");
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    mesh->SetColors32({{255, 0, 0, 255}, {}, {}});
    mesh->SetSubMeshes({{0, 3, 0}});
    MeshFilter filter;
    filter.SetSharedMesh(mesh);
    Mesh copy(*filter.GetSharedMesh());
    EXPECT_EQ(copy.vertices, mesh->GetVertices());
    EXPECT_EQ(copy.VertexCount(), 3);
    EXPECT_EQ(copy.GetColors32()[0].r, 255);
    EXPECT_EQ(copy.GetSubMesh(0).indexCount, 3);
    Mesh baked;
    SkinnedMeshRenderer skinned;
    skinned.SetSharedMesh(mesh);
    // With no bones set, baking gives back the source vertices unchanged.
    skinned.BakeMesh(baked);
    EXPECT_EQ(baked.GetVertices(), mesh->vertices);
}

} // namespace
} // namespace Platform
