// world-bake/bvh/BvhRecords.h
//
// The flat records of the bake's two-level bounding-volume hierarchy, in the exact memory layout the GPU side
// reads (32-bit little-endian fields, no padding; the static_asserts pin sizes and offsets):
//   AABB 24, TopBvhNode 40, BottomBvhNode 40, GeometryInstance 160, SubGeometry 8, Int3 (a triangle) 12,
//   Vector3 (a vertex) 12, CustomRay 32 bytes.
// Child indices are -1 for none; a leaf has no left child. Matrices are 16 floats, column by column.
// Threads: plain values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "world/pvs/CullingObject.h"

namespace PVS {

struct TopBvhNode {
    AABB Bounds;
    std::int32_t NodeLeft = -1;
    std::int32_t NodeRight = -1;
    std::int32_t InstanceStart = 0;
    std::int32_t InstanceCount = 0;
};

struct BottomBvhNode {
    AABB Bounds;
    std::int32_t NodeLeft = -1;
    std::int32_t NodeRight = -1;
    std::int32_t TriStart = 0;
    std::int32_t TriCount = 0;
};

struct GeometryInstance {
    AABB Bounds; // world space
    Platform::Matrix4x4 LocalToWorldMatrix = Platform::Matrix4x4::Identity();
    Platform::Matrix4x4 WorldToLocalMatrix = Platform::Matrix4x4::Identity();
    std::int32_t SubGeomStart = 0;
    std::int32_t SubGeomCount = 0;
};

struct SubGeometry {
    std::int32_t NodeStart = 0;
    std::int32_t NodeCount = 0;
};

// A triangle: three indices into the vertex array.
struct Int3 {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    friend bool operator==(Int3, Int3) = default;
};

struct CustomRay {
    Platform::Vector3 Origin;
    float TMin = 0;
    Platform::Vector3 Direction;
    float TMax = 0;
};

static_assert(sizeof(Platform::Vector3) == 12 && sizeof(Platform::Matrix4x4) == 64);
static_assert(sizeof(AABB) == 24 && offsetof(AABB, Max) == 12);
static_assert(sizeof(TopBvhNode) == 40 && offsetof(TopBvhNode, NodeLeft) == 24 &&
              offsetof(TopBvhNode, NodeRight) == 28 && offsetof(TopBvhNode, InstanceStart) == 32 &&
              offsetof(TopBvhNode, InstanceCount) == 36);
static_assert(sizeof(BottomBvhNode) == 40 && offsetof(BottomBvhNode, NodeLeft) == 24 &&
              offsetof(BottomBvhNode, NodeRight) == 28 && offsetof(BottomBvhNode, TriStart) == 32 &&
              offsetof(BottomBvhNode, TriCount) == 36);
static_assert(sizeof(GeometryInstance) == 160 && offsetof(GeometryInstance, LocalToWorldMatrix) == 24 &&
              offsetof(GeometryInstance, WorldToLocalMatrix) == 88 && offsetof(GeometryInstance, SubGeomStart) == 152 &&
              offsetof(GeometryInstance, SubGeomCount) == 156);
static_assert(sizeof(SubGeometry) == 8 && offsetof(SubGeometry, NodeCount) == 4);
static_assert(sizeof(Int3) == 12);
static_assert(sizeof(CustomRay) == 32 && offsetof(CustomRay, TMin) == 12 && offsetof(CustomRay, Direction) == 16 &&
              offsetof(CustomRay, TMax) == 28);
static_assert(std::is_trivially_copyable_v<TopBvhNode> && std::is_trivially_copyable_v<GeometryInstance> &&
              std::is_trivially_copyable_v<CustomRay>);

} // namespace PVS
