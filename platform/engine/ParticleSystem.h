// platform/engine/ParticleSystem.h
//
// ParticleSystem — a recording particle system: its play-on-start switch, whether it plays, and how many
// particles it holds (set by tests), its emission (ParticleEmission.h), particle limit and culling mode. Stop and Clear
// act on the child systems too when asked, as the engine's do. Threads: main thread only.
#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/ParticleEmission.h"

namespace Platform {

class ParticleSystem : public Behaviour {
public:
    bool PlayOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool value) { m_playOnAwake = value; }
    bool IsPlaying() const { return m_playing; }
    int ParticleCount() const { return m_particleCount; }
    void SetParticleCount(int count) { m_particleCount = count; }

    void Play(bool withChildren = true);
    // `stopEmitting` only: the particles alive stay (as the engine's "stop emitting"); otherwise they go too.
    void Stop(bool withChildren = true, bool stopEmittingOnly = true);
    void Clear(bool withChildren = true);

    void Start() override;

    EmissionModule& emission() { return m_emission; }
    const EmissionModule& emission() const { return m_emission; }
    int maxParticles() const { return m_maxParticles; }
    void SetMaxParticles(int value) { m_maxParticles = value; }
    ParticleSystemCullingMode cullingMode() const { return m_cullingMode; }
    void SetCullingMode(ParticleSystemCullingMode mode) { m_cullingMode = mode; }

private:
    template <class F> void Each(bool withChildren, F&& f);
    bool m_playOnAwake = true;
    bool m_playing = false;
    int m_particleCount = 0;
    EmissionModule m_emission;
    int m_maxParticles = 1000;
    ParticleSystemCullingMode m_cullingMode = ParticleSystemCullingMode::Automatic;
};

} // namespace Platform
