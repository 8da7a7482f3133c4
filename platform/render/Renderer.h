// platform/render/Renderer.h
//
// Renderer — the material slots of something drawn. Shared materials are used as given (many renderers
// may show the same material). GetMaterials() gives this renderer its own materials: on first use each
// slot's shared material is replaced by a copy named "<name> (Instance)", and later calls return the same
// copies; a change to them shows on this renderer only. Materials set with SetMaterials count as the
// renderer's own. Its own copies are destroyed with the renderer; a copied renderer (Instantiate) shares
// them until it asks for its own. Force-off hides a renderer without disabling it; it is one of the reasons
// (RenderingOffReason) a renderer can be kept from drawing, each set and cleared by its own owner, and the
// renderer draws only while none is set, so one owner's show never undoes another's hide. The lightmap index (-1:
// none) and scale-offset, the render layer, the light-probe use, the world bounds and the property block (values set
// on this renderer beside its materials) are kept for the draw and copied.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Mesh.h"

namespace Platform {

enum class LightProbeUsage : int { Off = 0, BlendProbes = 1, UseProxyVolume = 2, CustomProvided = 4 };

// The engine's shadow casting settings, with its numbers.
enum class ShadowCastingMode : int { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

// Why a renderer is not drawn. Forced is the renderer's own force-off switch (stored in templates, written by the
// actor's level and distance culling); Visibility is precomputed-visibility culling of the placed object.
enum class RenderingOffReason : std::uint8_t { Forced = 1, Visibility = 2 };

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
    // Keeps the renderer (and its object) enabled but stops drawing it, so no component runs a change. The
    // switch is the Forced reason only: IsRenderingOff() tells whether any reason keeps the renderer from drawing.
    bool ForceRenderingOff() const { return IsRenderingOff(RenderingOffReason::Forced); }
    void SetForceRenderingOff(bool off) { SetRenderingOff(RenderingOffReason::Forced, off); }
    bool IsRenderingOff() const { return m_renderingOff != 0; }
    bool IsRenderingOff(RenderingOffReason reason) const { return (m_renderingOff & Bit(reason)) != 0; }
    void SetRenderingOff(RenderingOffReason reason, bool off) {
        m_renderingOff = off ? m_renderingOff | Bit(reason) : m_renderingOff & ~Bit(reason);
    }
    // Order among renderers of one sorting layer (higher drawn later).
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    ShadowCastingMode GetShadowCastingMode() const { return m_shadowCasting; }
    void SetShadowCastingMode(ShadowCastingMode mode) { m_shadowCasting = mode; }
    bool ReceiveShadows() const { return m_receiveShadows; }
    void SetReceiveShadows(bool value) { m_receiveShadows = value; }
    int GetLightmapIndex() const { return m_lightmapIndex; }
    void SetLightmapIndex(int value) { m_lightmapIndex = value; }
    Vector4 GetLightmapScaleOffset() const { return m_lightmapScaleOffset; }
    void SetLightmapScaleOffset(Vector4 value) { m_lightmapScaleOffset = value; }
    unsigned GetRenderingLayerMask() const { return m_renderingLayerMask; }
    void SetRenderingLayerMask(unsigned value) { m_renderingLayerMask = value; }
    LightProbeUsage GetLightProbeUsage() const { return m_lightProbeUsage; }
    void SetLightProbeUsage(LightProbeUsage value) { m_lightProbeUsage = value; }
    Bounds GetBounds() const { return m_bounds; }
    void SetBounds(Bounds value) { m_bounds = value; }
    // The block is copied in, as the engine does; an empty block clears the renderer's values.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { m_propertyBlock = block; }
    const MaterialPropertyBlock& GetPropertyBlock() const { return m_propertyBlock; }

protected:
    void OnObjectDestroyed() override;

private:
    static unsigned Bit(RenderingOffReason reason) { return static_cast<unsigned>(reason); }

    std::vector<std::shared_ptr<Material>> m_materials;
    enum class Slot { Shared, Made, Given }; // Made: an instance copy this renderer made (and destroys)
    std::vector<Slot> m_slots;
    bool m_enabled = true;
    unsigned m_renderingOff = 0; // RenderingOffReason bits
    int m_sortingOrder = 0;
    ShadowCastingMode m_shadowCasting = ShadowCastingMode::On;
    bool m_receiveShadows = true;
    int m_lightmapIndex = -1;
    Vector4 m_lightmapScaleOffset{1, 1, 0, 0};
    unsigned m_renderingLayerMask = 1;
    LightProbeUsage m_lightProbeUsage = LightProbeUsage::BlendProbes;
    Bounds m_bounds{};
    MaterialPropertyBlock m_propertyBlock;
};

// Holds the mesh a mesh renderer draws.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> GetSharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { m_mesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> m_mesh;
};

class MeshRenderer : public Renderer {};

// A renderer deforming its shared mesh by bones. Headless the current pose is the shared mesh itself, so
// BakeMesh copies its vertices.
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> GetSharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { m_mesh = std::move(mesh); }
    // Writes the current pose into `mesh` (its vertices replaced; none without a shared mesh).
    void BakeMesh(Mesh& mesh) const { mesh.vertices = m_mesh ? m_mesh->vertices : std::vector<Vector3>{}; }

private:
    std::shared_ptr<Mesh> m_mesh;
};

} // namespace Platform
