// shadow-cache/FrustumInfoManager.h
//
// FrustumData — the orthographic light frustum of one cascade (where the light camera stands, its axes, its box),
// a pooled record. FrustumInfoManager — the six stored frusta that the caster passes place their culling camera
// by; the matrix helper updates a cascade's record on every regeneration.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>

#include "platform/engine/Math.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/Pool.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

class FrustumData : public PoolElement {
public:
    Platform::Vector3 lightPosWS{};
    Platform::Vector3 right{};
    Platform::Vector3 up{};
    Platform::Vector3 forward{};
    Platform::Vector3 frusCenterPosWS{};
    float orthoWidth = 0;
    float orthoHeight = 0;
    float near = 0;
    float far = 0;

    void Reset() override { *this = FrustumData(); }
    void UpdateData(Platform::Vector3 forward_, Platform::Vector3 right_, Platform::Vector3 up_, float frustumWidth,
                    float frustumHeight, float near_, float far_, Platform::Vector3 lightPos,
                    Platform::Vector3 frustumCenterPos) {
        forward = forward_, right = right_, up = up_, orthoWidth = frustumWidth, orthoHeight = frustumHeight;
        near = near_, far = far_, lightPosWS = lightPos, frusCenterPosWS = frustumCenterPos;
    }
};

class FrustumInfoManager : public Singleton<FrustumInfoManager> {
public:
    bool Init() {
        if (!m_inited) {
            m_frusDataArr = std::make_unique<std::array<FrustumData, ShadowConst::MAX_CASCADE_COUNT>>();
            m_inited = true;
        }
        return true;
    }
    FrustumData* GetFrustumData(int cascadeIndex) {
        if (!m_frusDataArr || cascadeIndex < 0 || cascadeIndex >= ShadowConst::MAX_CASCADE_COUNT)
            return nullptr;
        return &(*m_frusDataArr)[static_cast<std::size_t>(cascadeIndex)];
    }
    FrustumData* GetFrustumData(ETerrainTileType tileType) { return GetFrustumData(static_cast<int>(tileType)); }
    // Takes everything but the frustum centre.
    void UpdateFrustumData(ETerrainTileType tileType, const FrustumData& frusDataNew) {
        FrustumData* stored = GetFrustumData(tileType);
        if (!stored)
            return;
        stored->lightPosWS = frusDataNew.lightPosWS, stored->right = frusDataNew.right, stored->up = frusDataNew.up;
        stored->forward = frusDataNew.forward, stored->orthoWidth = frusDataNew.orthoWidth;
        stored->orthoHeight = frusDataNew.orthoHeight, stored->near = frusDataNew.near, stored->far = frusDataNew.far;
    }
    void OnDisable() override {
        Singleton::OnDisable();
        m_inited = false;
        m_frusDataArr.reset();
    }

private:
    std::unique_ptr<std::array<FrustumData, ShadowConst::MAX_CASCADE_COUNT>> m_frusDataArr;
    bool m_inited = false;
};

} // namespace ShadowCache
