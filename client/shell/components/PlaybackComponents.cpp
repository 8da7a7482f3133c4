/*
 * Plays animations and particles on timers and moves an object along with its particle system. The
 * loopers share one self-renewing delayed call: Begin arms it, and each firing runs the subclass's
 * LoopPlay and arms the next. The mover keeps its run in an optional Movement, which StepMovement
 * advances one frame at a time and clears at the end; a run starts either from PlayWithMovement or
 * when Update sees the particle system begin to play.
 */
#include "client/shell/components/PlaybackComponents.h"

#include <algorithm>

#include "platform/async/Invoke.h"
#include "platform/engine/Animation.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIParticle.h"

namespace Vorex::Shell {

using Platform::Invoker::Invoke;

void Looper::Schedule(float seconds) {
    // The call arms itself again after each play instead of using a fixed repeat, so a changed
    // duration counts from the next arming. With delaytime 1 and duration 3 the plays fall at
    // about 1, 4 and 7 seconds.
    Invoke(*this, kLoopPlay, seconds, [this] {
        LoopPlay();
        Schedule(duration);
    });
}

void AnimationLooper::Start() {
    animation = GetComponent<Platform::Animation>();
    if (animation && animation->GetClip())
        state = animation->GetState(animation->GetClip()->GetName());
    Begin();
}

void AnimationLooper::OnEnable() {
    // Start, which looks the state up, runs after the first enable, so this branch serves later
    // enables.
    if (state && animation) {
        state->SetNormalizedTime(1);
        animation->Play();
    }
}

void AnimationLooper::LoopPlay() {
    if (animation)
        animation->Play();
}

void ParticleLooper::Awake() {
    uiParticle = GetComponentInChildren<Platform::UIParticle>(true);
    if (!uiParticle)
        if (auto owner = GetSceneObject())
            particles = owner->GetComponentsInChildren<Platform::ParticleSystem>(true);
}

void ParticleLooper::LoopPlay() {
    if (uiParticle) {
        uiParticle->Play();
        return;
    }
    for (auto& p : particles)
        if (p)
            p->Play(false);
}

void DelayPlayAnimation::Start() {
    Invoke(*this, kPlay, delay, [this] {
        if (auto animation = GetComponent<Platform::Animation>())
            animation->Play();
    });
}

Platform::Vector3 ParticleMoveOnPlay::Position() const {
    auto t = GetTransform();
    return coordinateSpace == CoordinateSpace::Self ? t->GetLocalPosition() : t->GetPosition();
}

void ParticleMoveOnPlay::SetPosition(Platform::Vector3 p) {
    auto t = GetTransform();
    if (coordinateSpace == CoordinateSpace::Self)
        t->SetLocalPosition(p);
    else
        t->SetPosition(p);
}

void ParticleMoveOnPlay::Awake() {
    ps = GetComponent<Platform::ParticleSystem>();
    originalPosition = Position();
}

void ParticleMoveOnPlay::OnEnable() {
    m_monitoring = syncWithParticleLifetime;
    m_wasPlaying = ps && ps->IsPlaying();
}

void ParticleMoveOnPlay::OnDisable() {
    m_movement.reset();
    m_monitoring = false;
}

void ParticleMoveOnPlay::PlayWithMovement() {
    m_movement.reset();
    if (ps)
        ps->Play();
    // Recorded here so that the next Update sees no change from stopped to playing and does not
    // start the movement a second time.
    m_wasPlaying = ps && ps->IsPlaying();
    SetPosition(originalPosition);
    StartMovement();
}

void ParticleMoveOnPlay::StartMovement() {
    m_movement = Movement{Position(), 0};
    StepMovement();
}

void ParticleMoveOnPlay::StepMovement() {
    const Platform::Vector3 end =
        coordinateSpace == CoordinateSpace::Self ? targetOffset : originalPosition + targetOffset;
    // Tested before the division, so a duration of 0 places the object at the end at once. With
    // duration 1 and frames of 0.25 s the steps use t = 0, 0.25, 0.5 and 0.75, and the fifth lands
    // on the end.
    if (m_movement->elapsed >= duration) {
        SetPosition(end);
        m_movement.reset();
        return;
    }
    const float t = std::clamp(m_movement->elapsed / duration, 0.0f, 1.0f);
    SetPosition(m_movement->start + (end - m_movement->start) * t);
    m_movement->elapsed += Platform::Time::DeltaTime();
    m_lastStepFrame = Platform::Time::FrameCount();
}

void ParticleMoveOnPlay::Update() {
    if (m_monitoring && ps) {
        const bool playing = ps->IsPlaying();
        if (playing && !m_wasPlaying) {
            SetPosition(originalPosition);
            StartMovement();
        }
        m_wasPlaying = playing;
    }
    // A movement started this frame has made its first step already.
    if (m_movement && m_lastStepFrame != Platform::Time::FrameCount())
        StepMovement();
}

const int AnimBridge::COLOR_NAME_ID = Platform::Shader::PropertyToID("_Color");

void AnimBridge::Start() {
    image = GetComponent<Platform::Image>();
}

void AnimBridge::Update() {
    if (image)
        image->GetMaterial()->SetColor(COLOR_NAME_ID, color);
}

} // namespace Vorex::Shell
