/*
 * Resolves a grass layer's model into meshes, materials and vertex lists that are read by detail
 * level. The constructors store the layer without resolving it, so IsValid stays false until
 * Refresh runs; SetLayer runs it when the layer changes. Refresh first collects renderer and
 * filter pairs, then fills six parallel arrays, taking two material copies per slot from
 * FoliageMagicManager. The accessors share Slot to turn a level into an index into those arrays.
 */
#include "foliage/grass/FoliagePrototype.h"

#include "foliage/grass/FoliageMagicManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Foliage {

namespace {

struct SlotSource {
    std::shared_ptr<Platform::MeshRenderer> renderer;
    std::shared_ptr<Platform::MeshFilter> filter;
};

// A null renderer, or one that is not a MeshRenderer, gives an empty pair; Refresh reports that
// when it checks the slot.
SlotSource FromRenderer(const std::shared_ptr<Platform::Renderer>& renderer) {
    SlotSource source;
    source.renderer = std::dynamic_pointer_cast<Platform::MeshRenderer>(renderer);
    if (source.renderer)
        if (auto owner = source.renderer->GetSceneObject())
            source.filter = owner->GetComponent<Platform::MeshFilter>();
    return source;
}

} // namespace

FoliagePrototype::FoliagePrototype(std::shared_ptr<FoliageLayer> pLayer) : m_Layer(std::move(pLayer)) {
    // Reads m_Layer because pLayer has already been moved from.
    if (m_Layer && m_Layer->m_Asset)
        m_renderingLayer = m_Layer->m_Asset->GetLayer();
}

FoliagePrototype::FoliagePrototype(std::shared_ptr<FoliageLayer> pLayer, std::int8_t nTier, std::vector<float> scale)
    : FoliagePrototype(std::move(pLayer)) {
    m_Tier = nTier;
    // One value per cell of the whole area, row by row: ForEachInstance reads entry cx +
    // m_Resolution * cz, so at resolution 64 column 3 of row 2 is entry 131.
    m_Scale = std::move(scale);
}

void FoliagePrototype::SetLayer(std::shared_ptr<FoliageLayer> pLayer) {
    // Compares pointers, so edits inside the same layer object go unnoticed here and need a direct
    // Refresh.
    if (pLayer == m_Layer)
        return;
    m_Layer = std::move(pLayer);
    Refresh();
}

void FoliagePrototype::Dispose() {
    // Once the layer is dropped, a later Refresh ends in Dispose again until SetLayer supplies
    // another.
    m_Layer.reset();
    m_Material.clear();
    m_IndirectMaterial.clear();
    m_CombineMeshMaterial.clear();
    m_Mesh.clear();
    vertexCount.clear();
    vertice.clear();
    hashcode = 0;
}

void FoliagePrototype::Refresh() {
    if (!m_Layer || !m_Layer->m_Asset) {
        m_AssetValid = false;
        Dispose();
        return;
    }
    m_AssetValid = true;
    const auto& model = m_Layer->m_Asset;
    // ForEachInstance seeds its random draws with this hash, so renaming a layer moves its grass.
    hashcode = FoliageHash(m_Layer->m_Name.empty() ? model->GetName() : m_Layer->m_Name);

    std::vector<SlotSource> slots;
    if (auto group = model->GetComponentInChildren<Platform::LODGroup>(true)) {
        // Must come before the loop below, whose slots.back() needs at least one slot already
        // pushed.
        if (group->GetLODCount() == 0) {
            Platform::Log::Error(model->GetName() + " LODGroup LODNum equal 0!");
            return;
        }
        m_LODAsset = true;
        const auto& lods = group->GetLODs();
        // With two levels, slots 0 and 1 come from the group and slot 2 copies slot 1. A level
        // that exists but lists no renderers gets an empty pair, not a copy, and fails the check
        // below.
        for (std::size_t i = 0; i < 3; ++i) {
            if (i < lods.size())
                slots.push_back(lods[i].renderers.empty() ? SlotSource{} : FromRenderer(lods[i].renderers.front()));
            else
                slots.push_back(slots.back());
        }
    } else {
        m_LODAsset = false;
        slots.push_back({model->GetComponentInChildren<Platform::MeshRenderer>(true),
                         model->GetComponentInChildren<Platform::MeshFilter>(true)});
    }

    auto& manager = FoliageMagicManager::Instance();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const SlotSource& slot = slots[i];
        // If slot 1 of three fails, slot 0 stays filled and extents is not updated.
        if (!slot.renderer || !slot.filter) {
            Platform::Log::Error(model->GetName() + " Assets Error!");
            return;
        }
        // The six arrays are sized together, so testing m_Mesh covers them all. This runs after
        // Dispose or when the model changes between one slot and three.
        if (m_Mesh.size() != slots.size()) {
            m_Mesh.assign(slots.size(), nullptr);
            m_Material.assign(slots.size(), nullptr);
            m_IndirectMaterial.assign(slots.size(), nullptr);
            m_CombineMeshMaterial.assign(slots.size(), nullptr);
            vertexCount.assign(slots.size(), 0);
            vertice.assign(slots.size(), {});
        }
        auto mesh = slot.filter->GetSharedMesh();
        auto material = slot.renderer->GetSharedMaterial();
        m_Mesh[i] = mesh;
        m_Material[i] = material;
        m_IndirectMaterial[i] = manager.InstanceMaterial(material, mesh, true);
        m_CombineMeshMaterial[i] = manager.InstanceMaterial(material, mesh, false);
        if (mesh) {
            vertexCount[i] = static_cast<std::int32_t>(mesh->vertices.size());
            vertice[i] = mesh->vertices;
        }
    }
    // Both branches push at least one slot, and the loop has returned if slot 0 had no renderer.
    extents = slots.front().renderer->GetBounds().extents;
}

// Level 2 of a model without a group reads entry 0, as does a negative level. Large levels are not
// clamped: level 5 of a grouped model gives 5, which the bounds checks in At and Vertice turn into
// an empty answer.
std::size_t FoliagePrototype::Slot(std::int32_t level) const {
    return m_LODAsset && level > 0 ? static_cast<std::size_t>(level) : 0;
}

std::shared_ptr<Platform::Mesh> FoliagePrototype::Mesh(std::int32_t level) const {
    return At(m_Mesh, Slot(level));
}
std::shared_ptr<Platform::Material> FoliagePrototype::IndirectMaterial(std::int32_t level) const {
    return At(m_IndirectMaterial, Slot(level));
}
std::shared_ptr<Platform::Material> FoliagePrototype::CombineMeshMaterial(std::int32_t level) const {
    return At(m_CombineMeshMaterial, Slot(level));
}
std::shared_ptr<Platform::Material> FoliagePrototype::SrcMaterial(std::int32_t level) const {
    return At(m_Material, Slot(level));
}
std::int32_t FoliagePrototype::VertexCount(std::int32_t level) const {
    return At(vertexCount, Slot(level));
}
const std::vector<Platform::Vector3>& FoliagePrototype::Vertice(std::int32_t level) const {
    // A static, so the returned reference outlives the call. A reference to a real entry holds
    // until Refresh or Dispose changes the arrays.
    static const std::vector<Platform::Vector3> none;
    const std::size_t slot = Slot(level);
    return slot < vertice.size() ? vertice[slot] : none;
}

bool FoliagePrototype::IsIsValid(std::int32_t level) const {
    return Mesh(level) && IndirectMaterial(level) && CombineMeshMaterial(level);
}

std::string FoliagePrototype::DebugToString(std::int32_t level) const {
    const auto count = [](const auto& list) { return std::to_string(list.size()); };
    std::string text = "IsLOD = " + std::string(m_LODAsset ? "True" : "False") +
                       " LODLevel = " + std::to_string(level) + " Mesh = " + count(m_Mesh) +
                       " SrcMaterial = " + count(m_CombineMeshMaterial) + " Material = " + count(m_IndirectMaterial) +
                       " \n";
    const auto state = [](bool present) { return std::string(present ? "good" : "error"); };
    text += "Mesh " + state(Mesh(level) != nullptr) + " \n";
    text += "SrcMaterial " + state(CombineMeshMaterial(level) != nullptr) + " \n";
    text += "Material " + state(IndirectMaterial(level) != nullptr) + " \n";
    return text;
}

} // namespace Foliage
