// world-bake/bvh/CustomAccelerationStructureBuilder.h
//
// CustomAccelerationStructureBuilder — builds a set of mesh instances into the two-level hierarchy of
// BvhRecords.h: a top tree over instances (one mesh, its world matrices and a range of its sub-meshes each) and,
// per sub-mesh of each distinct mesh, a bottom tree over its triangles in the mesh's own space. Both trees are
// split top-down by a surface-area search over evenly spaced planes; the bottom trees are built on 10 worker
// threads, one mesh at a time, largest first, and workers left without a mesh build large subtrees of the
// meshes still in hand and share the passes of large nodes, the flattening and the assembly (the same trees and
// the same bytes). Each distinct mesh is gathered once, however many instances share it.
//
// A build either fills all six outputs (cleared first) or leaves every one of them untouched. Bad input is
// logged with "faild" texts: a renderer without a mesh is skipped; triangle indices outside the mesh's vertices
// and non-finite vertex coordinates end the build with "pvs building bvh faild! : {0}/{1}! {2}". A worker that
// fails reports its text and the build ends (all workers stopped and joined) instead of waiting for ever.
// An instance never references sub-meshes its mesh does not have: a renderer's material count and an input's
// sub-mesh range are cut to the mesh's sub-meshes.
// Threads: BuildTree blocks its caller; builds are serialised (one at a time). BuildProgress may be read from
// any thread.
#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Renderer.h"
#include "world-bake/bvh/BvhRecords.h"

namespace PVS {

// An explicit input instance: a mesh, the range of its sub-meshes drawn, world bounds and matrix.
struct BVHInputMesh {
    std::int32_t m_SubMeshStart = 0;
    std::int32_t m_SubMeshCount = 0;
    std::shared_ptr<Platform::Mesh> m_RefMesh;
    AABB m_Bounds;
    Platform::Matrix4x4 m_LocalToWorldMatrix = Platform::Matrix4x4::Identity();

    BVHInputMesh() = default;
    BVHInputMesh(std::shared_ptr<Platform::Mesh> mesh, std::int32_t subMeshStart, std::int32_t subMeshCount,
                 AABB bounds, const Platform::Matrix4x4& localToWorldMatrix)
        : m_SubMeshStart(subMeshStart), m_SubMeshCount(subMeshCount), m_RefMesh(std::move(mesh)), m_Bounds(bounds),
          m_LocalToWorldMatrix(localToWorldMatrix) {}
};

class CustomAccelerationStructureBuilder {
public:
    static constexpr int BuildThreadCount = 10;
    static constexpr int kSplitCount = 64;
    static constexpr double kMinSplitExtent = 0.001;
    static constexpr int kCrowdedTopLeaf = 10;
    // Bottom subtrees of at least this many triangles may be built on workers left without a mesh (the tree is
    // the same either way; a test sets it to compare).
    static inline std::atomic<std::size_t> ParallelSubtreeItems{4096};

    // Builds from scene renderers (mesh renderers with a mesh filter; others are skipped).
    static void BuildTree(const std::vector<std::shared_ptr<Platform::Renderer>>& inputRenders,
                          std::vector<TopBvhNode>& topNodes, std::vector<BottomBvhNode>& bottomNodes,
                          std::vector<GeometryInstance>& instances, std::vector<SubGeometry>& geometries,
                          std::vector<Int3>& indexBuffer, std::vector<Platform::Vector3>& vertexBuffer);
    // Builds from explicit inputs; an empty list logs "pvs building bvh 2 faild! : 0" and changes nothing.
    static void BuildTree(const std::vector<BVHInputMesh>& inputMeshes, std::vector<TopBvhNode>& topNodes,
                          std::vector<BottomBvhNode>& bottomNodes, std::vector<GeometryInstance>& instances,
                          std::vector<SubGeometry>& geometries, std::vector<Int3>& indexBuffer,
                          std::vector<Platform::Vector3>& vertexBuffer);
    // Subtrees the last build handed to spare workers.
    static int ForkedSubtreeCount();
    // Completed geometries over the current build's geometry count; 0 when none is counted.
    static float BuildProgress();
};

} // namespace PVS
