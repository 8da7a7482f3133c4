// platform/render/LODGroup.h
//
// LODGroup — the engine's level-of-detail group on a scene object: its levels in order (each a screen-relative
// transition height and the renderers it shows), the object's size in local units and the local reference point.
// A copy (Instantiate) points its levels at the copy's renderers.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Renderer.h"

namespace Platform {

struct LOD {
    float screenRelativeTransitionHeight = 0;
    std::vector<std::shared_ptr<Renderer>> renderers;
};

class LODGroup : public Component {
public:
    const std::vector<LOD>& GetLODs() const { return m_lods; }
    void SetLODs(std::vector<LOD> lods) { m_lods = std::move(lods); }
    int GetLODCount() const { return static_cast<int>(m_lods.size()); }
    float GetSize() const { return m_size; }
    void SetSize(float size) { m_size = size; }
    Vector3 GetLocalReferencePoint() const { return m_localReferencePoint; }
    void SetLocalReferencePoint(Vector3 point) { m_localReferencePoint = point; }

    void RemapReferences(const ObjectRemap& remap) override {
        for (auto& lod : m_lods)
            for (auto& renderer : lod.renderers)
                renderer = remap.Map(renderer);
    }

private:
    std::vector<LOD> m_lods;
    float m_size = 1;
    Vector3 m_localReferencePoint{};
};

} // namespace Platform
