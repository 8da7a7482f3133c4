// client/shell/components/PlaybackComponents.h
//
// Scene components that play what the object templates give them: looping and delayed playback of legacy
// animations and particles, a particle mover that follows each play, a colour bridge that lets an animated
// colour drive a UI image's material, and the curve data asset. Values the code only reads come from the
// object template. Repeated playback runs on the engine's delayed calls (platform/async/Invoke.h), so it
// follows scaled game time and stops with the object.
// Threads: main thread.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/async/Invoke.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Platform {
class Animation;
class AnimationState;
class Image;
class ParticleSystem;
class UIParticle;
} // namespace Platform

namespace Vorex::Shell {

// Calls LoopPlay first `delaytime` seconds after Begin, then every `duration` seconds, until the object leaves
// the active hierarchy or End.
class Looper : public Platform::Behaviour {
public:
    static constexpr const char* kLoopPlay = "LoopPlay";
    float delaytime = 0;
    float duration = 3;
    virtual void LoopPlay() = 0;

protected:
    void Begin() { Schedule(delaytime); }
    void End() { Platform::Invoker::CancelInvoke(*this, kLoopPlay); }

private:
    void Schedule(float seconds);
};

class AnimationLooper : public Looper {
public:
    std::shared_ptr<Platform::Animation> animation;
    std::shared_ptr<Platform::AnimationState> state;

    void Start() override;
    void OnEnable() override;
    void LoopPlay() override;
};

class ParticleLooper : public Looper {
public:
    std::shared_ptr<Platform::UIParticle> uiParticle;
    std::vector<std::shared_ptr<Platform::ParticleSystem>> particles;

    void Awake() override;
    void OnEnable() override { Begin(); }
    void OnDisable() override { End(); }
    void LoopPlay() override;
};

class DelayPlayAnimation : public Platform::Behaviour {
public:
    static constexpr const char* kPlay = "Play";
    float delay = 0;
    void Start() override;
};

class ParticleMoveOnPlay : public Platform::Behaviour {
public:
    enum class CoordinateSpace { Self, World };

    Platform::Vector3 targetOffset{};
    float duration = 1;
    CoordinateSpace coordinateSpace = CoordinateSpace::Self;
    bool syncWithParticleLifetime = true;
    std::shared_ptr<Platform::ParticleSystem> ps;
    Platform::Vector3 originalPosition{};

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    // Plays the particle system from the original position and moves again.
    void PlayWithMovement();
    bool IsMoving() const { return m_movement.has_value(); }

private:
    struct Movement {
        Platform::Vector3 start;
        float elapsed = 0;
    };
    Platform::Vector3 Position() const;
    void SetPosition(Platform::Vector3 p);
    void StartMovement();
    // One frame of the movement: places the object for the elapsed time, then adds the frame time.
    void StepMovement();
    std::optional<Movement> m_movement;
    bool m_monitoring = false;
    bool m_wasPlaying = false;
    long long m_lastStepFrame = -1;
};

class AnimBridge : public Platform::Behaviour {
public:
    static const int COLOR_NAME_ID;
    Platform::Color color = Platform::Color::White();
    std::shared_ptr<Platform::Image> image;

    void Start() override;
    void Update() override;
};

// A data asset holding one curve; no behaviour.
class CurveScriptableObject : public Platform::Object {
public:
    Platform::AnimationCurve curve;
};

} // namespace Vorex::Shell
