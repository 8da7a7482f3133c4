// foliage/grass/FoliagePrototype.h
//
// FoliagePrototype — one grass layer at run time: its FoliageLayer, the tier it grows on, and the model resolved
// into meshes, source materials and the manager's shared instanced copies for up to three levels.
//  - Refresh: a layer without a model disposes the prototype (m_AssetValid false). A model with a level-of-detail
//    group fills three slots from the first renderer of each level, a slot past the group's levels repeating the
//    one before; a group without levels logs "{name} LODGroup LODNum equal 0!" and fills nothing. A model without
//    a group fills one slot from the first mesh renderer and the first mesh filter anywhere under it. A slot
//    missing its renderer or filter logs "{name} Assets Error!" and stops the fill. hashcode = FoliageHash of the
//    layer's name (the model's name when that is empty).
//  - Per-level accessors read entry `level` of a level-of-detail model and entry 0 otherwise; the mesh and
//    material accessors answer null for an empty or missing entry.
//  - IsValid: a model and m_PerUnitNum > 0 (a zero count never makes grass). IsIsValid(level): mesh and both
//    copies exist.
// Threads: main thread (Refresh touches engine objects); the worker reads a refreshed prototype only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foliage/grass/FoliageLayer.h"
#include "platform/engine/Math.h"

namespace Platform {
class Material;
class Mesh;
} // namespace Platform

namespace Foliage {

class FoliagePrototype {
public:
    explicit FoliagePrototype(std::shared_ptr<FoliageLayer> pLayer);
    FoliagePrototype(std::shared_ptr<FoliageLayer> pLayer, std::int8_t nTier, std::vector<float> scale);

    bool operator==(const FoliagePrototype& other) const { return m_Layer == other.m_Layer; }

    void Refresh();
    void SetLayer(std::shared_ptr<FoliageLayer> pLayer);
    void Dispose();
    bool IsValid() const { return m_AssetValid && m_Layer && m_Layer->m_PerUnitNum > 0; }
    bool IsIsValid(std::int32_t level) const;
    bool IsLODAsset() const { return m_LODAsset; }
    std::int32_t RenderingLayer() const { return m_renderingLayer; }
    std::string DebugToString(std::int32_t level) const;

    std::shared_ptr<Platform::Mesh> Mesh(std::int32_t level) const;
    std::shared_ptr<Platform::Material> IndirectMaterial(std::int32_t level) const;
    std::shared_ptr<Platform::Material> CombineMeshMaterial(std::int32_t level) const;
    std::shared_ptr<Platform::Material> SrcMaterial(std::int32_t level) const;
    std::int32_t VertexCount(std::int32_t level) const;
    const std::vector<Platform::Vector3>& Vertice(std::int32_t level) const;

    std::shared_ptr<FoliageLayer> m_Layer;
    std::int8_t m_Tier = 0;
    bool m_AssetValid = false;
    bool m_LODAsset = false;
    std::int32_t m_renderingLayer = 0;
    std::int8_t m_State = 0;
    std::vector<float> m_Scale;
    std::vector<std::shared_ptr<Platform::Material>> m_Material;
    std::vector<std::shared_ptr<Platform::Material>> m_IndirectMaterial;
    std::vector<std::shared_ptr<Platform::Material>> m_CombineMeshMaterial;
    std::vector<std::shared_ptr<Platform::Mesh>> m_Mesh;
    std::vector<std::int32_t> vertexCount;
    std::vector<std::vector<Platform::Vector3>> vertice;
    Platform::Vector3 extents{0, 0, 0};
    std::int32_t hashcode = 0;

private:
    std::size_t Slot(std::int32_t level) const;
    template <typename T> static T At(const std::vector<T>& list, std::size_t slot) {
        return slot < list.size() ? list[slot] : T{};
    }
};

} // namespace Foliage
