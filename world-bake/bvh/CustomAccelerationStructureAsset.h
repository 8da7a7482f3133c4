// world-bake/bvh/CustomAccelerationStructureAsset.h
//
// The data kept beside the bake's hierarchy: the asset that holds a built hierarchy's six arrays, its debug
// display settings and the component that shows it, the bake's constants and ray-tracing configuration, the
// ray display of the bake's debug component and the input-mesh component that sits its object on the terrain.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "world-bake/bvh/BvhRecords.h"

namespace PVS {

class CustomAccelerationStructureAsset : public Platform::ScriptableObject {
public:
    CustomAccelerationStructureAsset() : ScriptableObject("CustomAccelerationStructureAsset") {}
    std::vector<TopBvhNode> m_TopBvhNodes;
    std::vector<BottomBvhNode> m_BottomBvhNode;
    std::vector<SubGeometry> m_Geometries;
    std::vector<GeometryInstance> m_GeometryInstances;
    std::vector<Int3> m_Triangles;
    std::vector<Platform::Vector3> m_Vertices;
    std::shared_ptr<Platform::Mesh> tmpMesh; // not used

    // Debug view: the top tree, then one sub-geometry's bottom tree, then the instance boxes (see the display
    // settings); the colour ends white. Child and triangle indices outside the arrays are not followed.
    void DrwaGizmo(const struct CustomBvhDisplay& setting) const;

    void Init() {
        m_TopBvhNodes.clear();
        m_BottomBvhNode.clear();
        m_Geometries.clear();
        m_GeometryInstances.clear();
        m_Triangles.clear();
        m_Vertices.clear();
    }
};

struct CustomBvhDisplay {
    std::int32_t gizmoDepthTop = 0;
    std::int32_t gizmoDepthBottom = 0;
    std::int32_t gizmoGeometyIndex = 0;
    bool gizmoShowTop = false;
    bool gizmoShowBottom = false;
    bool gizmoShowInstance = false;
    bool gizmoShowNode = false;
    bool gizmoShowTriangle = false;
    bool gizmoShowOnlyLeafNode = false;
};

class CustomBvhHelperBehaviour : public Platform::Behaviour {
public:
    CustomBvhDisplay DisplaySetting;
    std::shared_ptr<CustomAccelerationStructureAsset> bvhAsset;
    void OnDrawGizmos() const {
        if (bvhAsset)
            bvhAsset->DrwaGizmo(DisplaySetting);
    }
};

struct RayTracingBakeConst {
    static constexpr int NumMaxObject = 65535;
    static constexpr int ScreenWidth = 512;
    static constexpr int ScreenHeight = 512;
    static constexpr int NumOfRayLinePerObject = 16;
    static constexpr int NumOfRaysPerObject = ScreenWidth * NumOfRayLinePerObject;
    static constexpr int NumRandomNumbersNeeds = 65536;
};
static_assert(RayTracingBakeConst::NumOfRaysPerObject == 8192);

class PVSRayTracingConfig : public Platform::ScriptableObject {
public:
    PVSRayTracingConfig() : ScriptableObject("PVSRayTracingConfig") {}
    bool m_UseDX12 = false;
    std::shared_ptr<Platform::Material> m_RayTracingMaterial;
    std::string m_ComputeKernel;
    std::string m_DebugComputeKernel;
    std::shared_ptr<Platform::ComputeShader> m_ComputeShader;
    std::shared_ptr<Platform::RayTracingShader> m_RayTracingShader;
};

class PVSRayTracingUpdate : public Platform::Behaviour {
public:
    std::int32_t MinLine = 0;
    std::int32_t MaxLine = 0;
    std::int32_t ScreenWidth = 0;
    std::int32_t ScreenHeight = 0;
    std::vector<CustomRay> OutputRay; // one per pixel, row after row
    // Each ray of the rows [MinLine, MaxLine) from its origin over TMin.
    void OnDrawGizmos() const;
};

struct MeshToBvhBuffer {
    std::vector<Platform::Vector3> m_VtxBuffer;
    std::vector<Int3> m_IndexBuffer;
    std::vector<BottomBvhNode> m_BvhNodeBuffer;
};

class BVHInputMeshCompont : public Platform::Behaviour {
public:
    static inline float sTerrainYPos = -0.1f;
    // Sits the object at the terrain height, keeping x and z.
    void OnEnable() override;
};

} // namespace PVS
