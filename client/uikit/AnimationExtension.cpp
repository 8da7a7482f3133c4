/*
 * Helpers that start, hold and position animations on two kinds of component. For an Animation,
 * the named play and hold calls all go through _Play, which finds the state, sets its weight,
 * speed and start point and then plays it. Failures there are logged and give a length of 0
 * instead of throwing. For an Animator, the PlayAndEnable overloads switch the component on before
 * they play, while CheckAndPlay first tests that the state exists.
 */
#include "client/uikit/AnimationExtension.h"

#include "platform/engine/Animation.h"
#include "platform/log/Log.h"

namespace Vorex::Shell {

using Platform::Animation;
using Platform::AnimationState;
using Platform::Log;

std::string AnimationExtension::GetCurrentPlayingAnimationName(const std::shared_ptr<Animation>& animation) {
    auto state = GetCurrentPlayingAnimationState(animation);
    return state ? state->Name() : std::string();
}

// Gives the first playing state in the order of States(); if several play at once, as in a cross
// fade, the others are not reported. Null means no component or nothing playing.
std::shared_ptr<AnimationState>
AnimationExtension::GetCurrentPlayingAnimationState(const std::shared_ptr<Animation>& animation) {
    if (!animation)
        return nullptr;
    for (auto& state : animation->States())
        if (animation->IsPlaying(state->Name()))
            return state;
    return nullptr;
}

std::int32_t AnimationExtension::TotalFrame(const Platform::AnimationClip& clip) {
    // Single precision throughout: 1.5 s at 30 frames per second is 44.999996 frames, cut to 44.
    const float frameTime = 1.0f / clip.FrameRate();
    const float frames = clip.Length() / frameTime;
    // The cast drops the fraction and does not round. A frame rate of 0 makes frameTime infinite
    // in IEEE arithmetic, and the result is 0.
    return static_cast<std::int32_t>(frames);
}

std::shared_ptr<AnimationState> AnimationExtension::GetState(const std::shared_ptr<Animation>& animation,
                                                             std::string_view stateName) {
    return animation ? animation->GetState(stateName) : nullptr;
}

void AnimationExtension::PlayAnimationWithSpeed(const std::shared_ptr<Animation>& animation,
                                                std::string_view animationName, float speed) {
    if (!animation)
        return;
    // An unknown state only skips the speed; CrossFade is still called with the name.
    if (auto state = GetState(animation, animationName))
        state->SetSpeed(speed);
    animation->CrossFade(animationName);
}

void AnimationExtension::Pause(const std::shared_ptr<Animation>& animation, float& speed, float& time,
                               std::shared_ptr<AnimationState>& state) {
    state = GetCurrentPlayingAnimationState(animation);
    // A null animation ends up here as well, so the Stop call below never goes through a null
    // pointer.
    if (!state) {
        speed = time = 0;
        return;
    }
    // Speed and time are read before Stop, so they don't depend on what stopping does to the
    // state.
    speed = state->Speed();
    time = state->Time();
    animation->Stop(state->Name());
}

// Works on the state that is playing at the time of the call and takes no name. With a null
// animation or nothing playing, it logs an error and changes nothing.
void AnimationExtension::Resume(const std::shared_ptr<Animation>& animation, float speed, float time) {
    auto state = GetCurrentPlayingAnimationState(animation);
    if (!state) {
        Log::Error(kNoStatePlaying);
        return;
    }
    state->SetSpeed(speed);
    state->SetTime(time);
    animation->Play(state->Name());
}

// Returns the state's length as it is, not divided by the speed, or 0 on failure. An empty name
// means the component's default clip.
float AnimationExtension::_Play(const std::shared_ptr<Animation>& animation, float weight, float speed, float time,
                                std::string_view animationName) {
    if (!animation) {
        Log::Error(std::string(kAnimationNull) + std::string(animationName));
        return 0;
    }
    // Only this copy is replaced by the default clip's name. animationName stays as passed,
    // because its emptiness decides below which Play overload is called.
    std::string name(animationName);
    if (name.empty()) {
        auto clip = animation->GetClip();
        if (!clip) {
            Log::Error(std::string(kClipNull) + name);
            return 0;
        }
        name = clip->GetName();
    }
    auto state = animation->GetState(name);
    if (!state) {
        Log::Error(std::string(kPlayError) + std::string(animationName));
        return 0;
    }
    state->SetEnabled(true);
    state->SetWeight(weight);
    state->SetSpeed(speed);
    state->SetNormalizedTime(time);
    if (animationName.empty())
        animation->Play();
    else
        animation->Play(animationName);
    return state->Length();
}

float AnimationExtension::FrontPlay(const std::shared_ptr<Animation>& animation, std::string_view animationName) {
    return _Play(animation, 1, 1, 0, animationName);
}

// Starts at the end, normalized time 1, and runs backwards: a clip of 2 s begins at 2 s and moves
// towards 0.
float AnimationExtension::BackPlay(const std::shared_ptr<Animation>& animation, std::string_view animationName) {
    return _Play(animation, 1, -1, 1, animationName);
}

// Unlike the overload with output parameters, this one plays the named state at speed 0, so it
// holds at its start. PauseFinal does the same at the end.
float AnimationExtension::Pause(const std::shared_ptr<Animation>& animation, std::string_view animationName) {
    return _Play(animation, 1, 0, 0, animationName);
}

float AnimationExtension::PauseFinal(const std::shared_ptr<Animation>& animation, std::string_view animationName) {
    return _Play(animation, 1, 0, 1, animationName);
}

void AnimationExtension::SetNormalizedTime(const std::shared_ptr<Animation>& animation, std::string_view animationName,
                                           float normalizedTime) {
    if (auto state = GetState(animation, animationName))
        state->SetNormalizedTime(normalizedTime);
    else
        Log::Error(std::string(kSetNormalizedTimeError) + std::string(animationName));
}

// Takes a time, not a fraction: the middle of a 2 s state is 1 here and 0.5 in SetNormalizedTime.
// A null animation and an unknown state log the same error.
void AnimationExtension::SetTime(const std::shared_ptr<Animation>& animation, std::string_view animationName,
                                 float time) {
    if (auto state = GetState(animation, animationName))
        state->SetTime(time);
    else
        Log::Error(std::string(kSetTimeError) + std::string(animationName));
}

void AnimatorExtension::_Enable(Platform::Animator& animator) {
    if (!animator.IsEnabled())
        animator.SetEnabled(true);
}

void AnimatorExtension::PlayAndEnable(Platform::Animator& animator, std::string_view stateName) {
    _Enable(animator);
    animator.Play(stateName);
}

void AnimatorExtension::PlayAndEnable(Platform::Animator& animator, std::int32_t stateNameHash) {
    _Enable(animator);
    animator.Play(stateNameHash);
}

void AnimatorExtension::PlayAndEnable(Platform::Animator& animator, std::string_view stateName, int layer) {
    _Enable(animator);
    animator.Play(stateName, layer);
}

void AnimatorExtension::PlayAndEnable(Platform::Animator& animator, std::int32_t stateNameHash, int layer) {
    _Enable(animator);
    animator.Play(stateNameHash, layer);
}

void AnimatorExtension::PlayAndEnable(Platform::Animator& animator, std::string_view stateName, int layer,
                                      float normalizedTime) {
    _Enable(animator);
    animator.Play(stateName, layer, normalizedTime);
}

void AnimatorExtension::PlayAndEnable(Platform::Animator& animator, std::int32_t stateNameHash, int layer,
                                      float normalizedTime) {
    _Enable(animator);
    animator.Play(stateNameHash, layer, normalizedTime);
}

// Returns false without playing if the layer lacks the state. It does not enable the animator, so
// a disabled one stays disabled. HasState takes the layer first, Play the hash first; both are
// integers, so a swap would compile.
bool AnimatorExtension::CheckAndPlay(Platform::Animator& animator, std::int32_t stateNameHash, int layer,
                                     float normalizedTime) {
    if (!animator.HasState(layer, stateNameHash))
        return false;
    animator.Play(stateNameHash, layer, normalizedTime);
    return true;
}

} // namespace Vorex::Shell
