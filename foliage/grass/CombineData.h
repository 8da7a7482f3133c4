// foliage/grass/CombineData.h
//
// CombineData — one baked combined grass mesh as plain arrays: every instance of a group of grass layers sharing a
// tier and a combined-mesh material, in world space. Baking (PatchEntity::GenerateMesh) runs on the worker; only
// GetNewMesh touches engine meshes, on the main thread. GetNewMesh names the mesh "Foliage" and uses 32-bit
// indices past 65,535 vertices, 16-bit ones up to there. uv2 carries each instance's two lightmap words as raw
// float bits; a prototype without colours bakes white, one without normals bakes the up vector.
// Threads: a value; the arrays belong to whoever holds it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {
class Material;
class Mesh;
} // namespace Platform

namespace Foliage {

struct CombineData {
    std::shared_ptr<Platform::Material> pMaterial;
    std::int32_t nTierIndex = 0;
    std::vector<Platform::Vector3> combine_vertices;
    std::vector<Platform::Vector2> combine_uv;
    std::vector<Platform::Vector2> combine_uv2;
    std::vector<Platform::Color> combine_color;
    std::vector<std::int32_t> combine_triangles;
    std::vector<Platform::Vector3> combine_normals;

    std::shared_ptr<Platform::Mesh> GetNewMesh() const;
    void Diospose();
};

} // namespace Foliage
