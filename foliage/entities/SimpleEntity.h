// foliage/entities/SimpleEntity.h
//
// SimpleEntity — an entity of a template without levels: one record per part of the template's single level (and
// one per part of its shadow description), registered while shown and the level is ready. It holds one reference
// on level 0 from OnAwake to OnClear; it has no per-update step and no distances.
// Threads: as Entity.
#pragma once
#include <memory>
#include <vector>

#include "foliage/entities/Entity.h"

namespace Foliage {

class RenderData_Single;

class SimpleEntity : public Entity {
public:
    static SimpleEntity* Create(const std::shared_ptr<InstancePrefab>& pSrcPrefab,
                                const Platform::Matrix4x4& mRootTransformLocalToWorldMatrix,
                                std::shared_ptr<const std::vector<std::int8_t>> nLightmapIndexs,
                                std::shared_ptr<const std::vector<Platform::Vector4>> vLightmapScaleOffsets);

    void SetVisible(bool bSetting) override;
    void SetLogicVsible(bool bSetting) override;
    void Insert2Render(RenderSystem& pRender) override;
    void OnAssetStandby(int nLodIndex) override;
    void OnAwake() override;
    void OnClear() override;
    void Recycle() override;
    void SetVisibility();

    std::vector<std::unique_ptr<RenderData_Single>> m_RenderDatas;
    std::vector<std::unique_ptr<RenderData_Single>> m_ShadowRenderDatas;
    bool m_Retain = false;

private:
    bool m_Registered = false;
};

} // namespace Foliage
