// platform/engine/ParticleSystem.h
//
// ParticleSystem — a recording particle system: its play-on-start switch, whether it plays, and how many
// particles it holds (set by tests). Stop and Clear act on the child systems too when asked, as the engine's do.
// Threads: main thread only.
#pragma once
#include "platform/engine/Behaviour.h"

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

private:
    template <class F> void Each(bool withChildren, F&& f);
    bool m_playOnAwake = true;
    bool m_playing = false;
    int m_particleCount = 0;
};

} // namespace Platform
