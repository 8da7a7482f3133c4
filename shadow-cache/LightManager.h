// shadow-cache/LightManager.h
//
// LightManager — the one holder of the sun for the shadow cache: taking a light saves its shadow mode and culling
// mask and switches its own shadows off (the cache draws them); OnDisable puts the saved values back. Taking a
// second light does not restore the first.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Math.h"
#include "platform/render/Light.h"
#include "shadow-cache/Singleton.h"

namespace Platform {
class Transform;
}

namespace ShadowCache {

class LightManager : public Singleton<LightManager> {
public:
    bool Init(const std::shared_ptr<Platform::Light>& dirLight);
    // Zero without a light.
    Platform::Vector3 ForwardDir() const;
    const std::shared_ptr<Platform::Light>& Light() const { return m_directionalLight; }
    void SetShadowType(Platform::LightShadows shadowType);
    void SetCullingMask(int cullingMask);
    void ResetLightShadowType();
    void ResetCullingMask();
    void OnDisable() override;

private:
    std::shared_ptr<Platform::Light> m_directionalLight;
    std::shared_ptr<Platform::Transform> m_lightTrans;
    Platform::LightShadows m_originShadowType = Platform::LightShadows::None;
    int m_originCullingMask = -1;
};

} // namespace ShadowCache
