/*
 * Play, Stop and Clear each hand Each a small change to the play flag or particle count, which it
 * applies to this system alone or to those found from its owner.
 */
#include "platform/engine/ParticleSystem.h"

#include "platform/engine/SceneObject.h"

namespace Platform {

template <class F> void ParticleSystem::Each(bool withChildren, F&& f) {
    auto owner = GetSceneObject();
    // Without an owner there is no hierarchy to search, so the change still reaches this system.
    if (!withChildren || !owner) {
        f(*this);
        return;
    }
    for (auto& system : owner->GetComponentsInChildren<ParticleSystem>(true))
        f(*system);
}

void ParticleSystem::Start() {
    if (m_playOnAwake)
        m_playing = true;
}

void ParticleSystem::Play(bool withChildren) {
    Each(withChildren, [](ParticleSystem& s) { s.m_playing = true; });
}

void ParticleSystem::Stop(bool withChildren, bool stopEmittingOnly) {
    Each(withChildren, [stopEmittingOnly](ParticleSystem& s) {
        s.m_playing = false;
        if (!stopEmittingOnly)
            s.m_particleCount = 0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    Each(withChildren, [](ParticleSystem& s) { s.m_particleCount = 0; });
}

} // namespace Platform
