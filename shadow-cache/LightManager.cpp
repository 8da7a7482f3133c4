/*
 * Takes over a directional light, reading its shadow mode and culling mask before changing it, so
 * that both can be written back later. The setters and resets all go through the held light and do
 * nothing without one.
 */
#include "shadow-cache/LightManager.h"

#include "platform/engine/Transform.h"

namespace ShadowCache {

bool LightManager::Init(const std::shared_ptr<Platform::Light>& dirLight) {
    // Taking the same light again must stop here: its shadows are already None, and saving that
    // would lose the original mode.
    if (dirLight && dirLight == m_directionalLight)
        return true;
    if (!dirLight)
        return false;
    m_directionalLight = dirLight;
    m_lightTrans = dirLight->GetTransform();
    m_originShadowType = dirLight->GetShadows();
    m_originCullingMask = dirLight->GetCullingMask();
    dirLight->SetShadows(Platform::LightShadows::None);
    return true;
}

Platform::Vector3 LightManager::ForwardDir() const {
    return m_directionalLight ? m_directionalLight->Forward() : Platform::Vector3::Zero();
}

void LightManager::SetShadowType(Platform::LightShadows shadowType) {
    if (m_directionalLight)
        m_directionalLight->SetShadows(shadowType);
}
void LightManager::SetCullingMask(int cullingMask) {
    if (m_directionalLight)
        m_directionalLight->SetCullingMask(cullingMask);
}
void LightManager::ResetLightShadowType() {
    SetShadowType(m_originShadowType);
}
void LightManager::ResetCullingMask() {
    SetCullingMask(m_originCullingMask);
}

void LightManager::OnDisable() {
    Singleton::OnDisable();
    // Both resets need m_directionalLight, so they come before it is dropped.
    ResetLightShadowType();
    ResetCullingMask();
    m_directionalLight.reset();
    m_lightTrans.reset();
}

} // namespace ShadowCache
