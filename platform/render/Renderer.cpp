/*
 * Manages a renderer's materials and who owns each of them. m_slots runs parallel to m_materials
 * and must keep the same length, so code that changes one updates the other. The slot state
 * decides whether GetMaterials copies a material and whether destruction takes it along.
 */
#include "platform/render/Renderer.h"

namespace Platform {

// All slots start as Shared, even those the source made itself, so only the source destroys its
// instances. A new member must be added to this list, or copies silently get its default.
Renderer::Renderer(const Renderer& other)
    : Component(other), m_materials(other.m_materials), m_slots(other.m_materials.size(), Slot::Shared),
      m_enabled(other.m_enabled), m_renderingOff(other.m_renderingOff), m_sortingOrder(other.m_sortingOrder),
      m_shadowCasting(other.m_shadowCasting), m_receiveShadows(other.m_receiveShadows),
      m_lightmapIndex(other.m_lightmapIndex), m_lightmapScaleOffset(other.m_lightmapScaleOffset),
      m_renderingLayerMask(other.m_renderingLayerMask), m_lightProbeUsage(other.m_lightProbeUsage),
      m_bounds(other.m_bounds), m_propertyBlock(other.m_propertyBlock) {}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_materials = std::move(materials);
    m_slots.assign(m_materials.size(), Slot::Shared);
}

std::shared_ptr<Material> Renderer::GetSharedMaterial() const {
    return m_materials.empty() ? nullptr : m_materials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (m_materials.empty()) {
        m_materials.push_back(std::move(material));
        m_slots.push_back(Slot::Shared);
    } else {
        m_materials.front() = std::move(material);
        m_slots.front() = Slot::Shared;
    }
}

// Null slots are skipped and stay Shared. Made and Given slots are left alone, which is why
// repeated calls return the same materials.
const std::vector<std::shared_ptr<Material>>& Renderer::GetMaterials() {
    for (std::size_t i = 0; i < m_materials.size(); ++i) {
        if (m_slots[i] != Slot::Shared || !m_materials[i])
            continue;
        auto instance = std::make_shared<Material>(*m_materials[i]);
        // The name is read from the original, so this must come before the slot is overwritten.
        instance->SetName(m_materials[i]->GetName() + Material::kInstanceSuffix);
        m_materials[i] = std::move(instance);
        m_slots[i] = Slot::Made;
    }
    return m_materials;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_materials = std::move(materials);
    m_slots.assign(m_materials.size(), Slot::Given);
}

// Makes instances for every slot, not just the first.
std::shared_ptr<Material> Renderer::GetMaterial() {
    auto& materials = GetMaterials();
    return materials.empty() ? nullptr : materials.front();
}

void Renderer::OnObjectDestroyed() {
    // Only the instances this renderer made; materials given with SetMaterials may be shared by the caller.
    for (std::size_t i = 0; i < m_materials.size(); ++i)
        if (m_slots[i] == Slot::Made && IsAlive(m_materials[i]))
            Object::DestroyImmediate(m_materials[i]);
}

} // namespace Platform
