// Baking a patch entity's grass groups into combined meshes.
#include "foliage/grass/CombineData.h"

#include <algorithm>

#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/PatchEntity.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace Foliage {

// Builds a separate mesh and leaves the arrays as they are, so it can be called repeatedly until
// Diospose empties them.
std::shared_ptr<Platform::Mesh> CombineData::GetNewMesh() const {
    auto mesh = std::make_shared<Platform::Mesh>(GlobalDefine::TagName);
    mesh->SetVertices(combine_vertices);
    // The highest index is the vertex count minus one. 65535 vertices still use 16-bit indices,
    // and 65536 switch to 32-bit ones.
    mesh->SetIndexFormat(combine_vertices.size() > 65535 ? Platform::IndexFormat::UInt32
                                                         : Platform::IndexFormat::UInt16);
    mesh->SetTriangles({combine_triangles.begin(), combine_triangles.end()});
    mesh->SetUV(combine_uv);
    mesh->SetUV2(combine_uv2);
    std::vector<Platform::Color32> colors;
    colors.reserve(combine_color.size());
    for (const Platform::Color& c : combine_color)
        colors.push_back(Platform::Color32::From(c));
    mesh->SetColors32(std::move(colors));
    mesh->SetNormals(combine_normals);
    return mesh;
}

// Drops the material reference and empties the arrays; nTierIndex keeps its value.
void CombineData::Diospose() {
    pMaterial.reset();
    combine_vertices = {};
    combine_uv = {};
    combine_uv2 = {};
    combine_color = {};
    combine_triangles = {};
    combine_normals = {};
}

// Bakes one group that shares a material into a single CombineData. Each triple names an instance
// buffer, a prototype layer and an instance count. A first pass checks the prototypes and adds up
// the sizes, and a second fills the arrays by running index, so both must count instances in the
// same way through Baked.
void PatchEntity::GenerateMesh(const std::shared_ptr<Platform::Material>& material,
                               const std::vector<std::array<std::int32_t, 3>>& triples) {
    if (triples.empty() || !m_FoliageInstance)
        return;
    const FoliageMagic& grass = *m_FoliageInstance;
    const std::int32_t L = m_LODLevel;
    // Instances of buffer i baked: n, or fewer when the buffer holds fewer.
    const auto Baked = [this](std::int32_t i, std::int32_t n) {
        // A negative i turns into a huge unsigned value, fails the size test and yields 0. A count
        // of 10 for a buffer of 7 yields 7.
        const auto at = static_cast<std::size_t>(i);
        return at < m_CombineMeshBuff.size()
                   ? std::min(static_cast<std::size_t>(std::max(n, 0)), m_CombineMeshBuff[at].size())
                   : std::size_t{0};
    };
    std::size_t vertices = 0, indices = 0;
    for (const auto& [i, layer, n] : triples) {
        // The checks in this pass are what let the second pass dereference the prototype and its
        // mesh without testing them.
        const FoliagePrototype* p = grass.GetPrototype(layer);
        const auto mesh = p ? p->Mesh(L) : nullptr;
        if (!mesh || p->VertexCount(L) < 1)
            return; // a prototype without vertices bakes nothing for the whole group
        const std::size_t baked = Baked(i, n);
        vertices += static_cast<std::size_t>(p->VertexCount(L)) * baked;
        indices += mesh->GetTriangles().size() * baked;
    }
    CombineData data;
    data.pMaterial = material;
    data.combine_vertices.resize(vertices);
    data.combine_uv.resize(vertices);
    data.combine_uv2.resize(vertices);
    data.combine_color.resize(vertices);
    data.combine_normals.resize(vertices);
    data.combine_triangles.resize(indices);
    // v and t run on across all triples and instances and are not reset per prototype.
    std::size_t v = 0, t = 0;
    std::int32_t base = 0;
    for (const auto& [i, layer, n] : triples) {
        const FoliagePrototype& p = *grass.GetPrototype(layer);
        const Platform::Mesh& mesh = *p.Mesh(L);
        const auto& source = p.Vertice(L);
        const auto& normals = mesh.GetNormals();
        const auto& uv = mesh.GetUV();
        const auto& colors = mesh.GetColors32();
        const auto& triangles = mesh.GetTriangles();
        const std::int32_t count = p.VertexCount(L);
        // Each triple overwrites the tier, so the group ends up with that of its last triple.
        data.nTierIndex = p.m_Tier;
        const std::size_t baked = Baked(i, n);
        for (std::size_t k = 0; k < baked; ++k) {
            const auto& buffer = m_CombineMeshBuff[static_cast<std::size_t>(i)];
            const CombineMeshInfo& info = buffer[k];
            const Platform::Matrix4x4& T = info.transform;
            for (std::int32_t j = 0; j < count; ++j, ++v) {
                const auto s = static_cast<std::size_t>(j);
                // The vertex count may exceed the stored positions; the rest take the zero vector,
                // which the transform moves to the instance's origin.
                const Platform::Vector3 p0 = s < source.size() ? source[s] : Platform::Vector3{};
                const Platform::Vector4 moved = T * Platform::Vector4{p0.x, p0.y, p0.z, 1};
                data.combine_vertices[v] = {moved.x, moved.y, moved.z};
                data.combine_uv[v] = s < uv.size() ? uv[s] : Platform::Vector2{};
                // All vertices of an instance carry the same pair, so per-instance data survives
                // the merge.
                data.combine_uv2[v] = {info.lightmapdata, info.shadowmask};
                // Bytes are scaled to 0..1 here, and GetNewMesh converts them back to 8-bit
                // colors. Vertices without a color become white.
                data.combine_color[v] = s < colors.size() ? Platform::Color{colors[s].r / 255.0f, colors[s].g / 255.0f,
                                                                            colors[s].b / 255.0f, colors[s].a / 255.0f}
                                                          : Platform::Color::White();
                // A mesh with no normals gets straight up. If it has some but too few, the rest
                // start as the zero vector.
                if (normals.empty()) {
                    data.combine_normals[v] = {0, 1, 0};
                } else {
                    const Platform::Vector3 n0 = s < normals.size() ? normals[s] : Platform::Vector3{};
                    // With w = 0 the translation drops out, and normalizing removes the scale.
                    const Platform::Vector4 turned = T * Platform::Vector4{n0.x, n0.y, n0.z, 0};
                    data.combine_normals[v] = NormalizeOrZero({turned.x, turned.y, turned.z});
                }
            }
            // Mesh indices start at 0 for each instance, so they are shifted by the vertices
            // already written. For a mesh of 4 vertices, index 2 of the second instance becomes 6.
            for (const int index : triangles)
                data.combine_triangles[t++] = base + index;
            base += count;
        }
    }
    // The entry is added even when no instance was baked; its arrays are then empty.
    m_CombineData.push_back(std::move(data));
}

} // namespace Foliage
