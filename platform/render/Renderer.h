// platform/render/Renderer.h
//
// Renderer — the material slots of something drawn. Shared materials are used as given (many renderers
// may show the same material). GetMaterials() gives this renderer its own materials: on first use each
// slot's shared material is replaced by a copy named "<name> (Instance)", and later calls return the same
// copies; a change to them shows on this renderer only. Materials set with SetMaterials count as the
// renderer's own. Its own copies are destroyed with the renderer; a copied renderer (Instantiate) shares
// them until it asks for its own.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"

namespace Platform {

class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);

    const std::vector<std::shared_ptr<Material>>& GetSharedMaterials() const { return m_materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // First slot, or null.
    std::shared_ptr<Material> GetSharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);

    const std::vector<std::shared_ptr<Material>>& GetMaterials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    // First slot's own material (made on first use), or null.
    std::shared_ptr<Material> GetMaterial();

    int GetMaterialCount() const { return static_cast<int>(m_materials.size()); }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

protected:
    void OnObjectDestroyed() override;

private:
    std::vector<std::shared_ptr<Material>> m_materials;
    enum class Slot { Shared, Made, Given }; // Made: an instance copy this renderer made (and destroys)
    std::vector<Slot> m_slots;
    bool m_enabled = true;
};

class MeshRenderer : public Renderer {};

class SkinnedMeshRenderer : public Renderer {};

} // namespace Platform
