// client/uikit/AnimationExtension.h
//
// AnimationExtension and AnimatorExtension — the game code's helpers over the legacy animation component
// (states by clip name) and the animator (states by name hash per layer). Failures are logged at error level
// on the engine log with the texts below and give 0 / null / false.
// Threads: main thread only (engine objects).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {
class Animation;
class AnimationClip;
class AnimationState;
class Animator;
} // namespace Platform

namespace Vorex::Shell {

class AnimationExtension {
public:
    static constexpr const char* kNoStatePlaying = "No AnimationState playing ";
    static constexpr const char* kAnimationNull = "animation is null, want to play animation:";
    static constexpr const char* kClipNull = "animation.clip is null, want to play animation:";
    static constexpr const char* kPlayError = "Animation._Play Error, animationName = ";
    static constexpr const char* kSetNormalizedTimeError = "Animation.SetNormalizedTime Error, animationName = ";
    static constexpr const char* kSetTimeError = "Animation.SetTime Error, animationName = ";

    // The first playing state in the component's order (its name), or null / empty.
    static std::string GetCurrentPlayingAnimationName(const std::shared_ptr<Platform::Animation>& animation);
    static std::shared_ptr<Platform::AnimationState>
    GetCurrentPlayingAnimationState(const std::shared_ptr<Platform::Animation>& animation);
    // length / (1 / frameRate) in single precision, cut toward zero.
    static std::int32_t TotalFrame(const Platform::AnimationClip& clip);
    static std::shared_ptr<Platform::AnimationState> GetState(const std::shared_ptr<Platform::Animation>& animation,
                                                              std::string_view stateName);
    static void PlayAnimationWithSpeed(const std::shared_ptr<Platform::Animation>& animation,
                                       std::string_view animationName, float speed);
    // Stops the playing state and gives its speed and time (0 and 0 when none plays).
    static void Pause(const std::shared_ptr<Platform::Animation>& animation, float& speed, float& time,
                      std::shared_ptr<Platform::AnimationState>& state);
    static void Resume(const std::shared_ptr<Platform::Animation>& animation, float speed, float time);
    // The state's length in seconds after playing it, or 0. An empty name plays the default clip.
    static float _Play(const std::shared_ptr<Platform::Animation>& animation, float weight, float speed, float time,
                       std::string_view animationName);
    static float FrontPlay(const std::shared_ptr<Platform::Animation>& animation, std::string_view animationName);
    static float BackPlay(const std::shared_ptr<Platform::Animation>& animation, std::string_view animationName);
    static float Pause(const std::shared_ptr<Platform::Animation>& animation, std::string_view animationName);
    static float PauseFinal(const std::shared_ptr<Platform::Animation>& animation, std::string_view animationName);
    static void SetNormalizedTime(const std::shared_ptr<Platform::Animation>& animation, std::string_view animationName,
                                  float normalizedTime);
    static void SetTime(const std::shared_ptr<Platform::Animation>& animation, std::string_view animationName,
                        float time);
};

class AnimatorExtension {
public:
    static void _Enable(Platform::Animator& animator);
    static void PlayAndEnable(Platform::Animator& animator, std::string_view stateName);
    static void PlayAndEnable(Platform::Animator& animator, std::int32_t stateNameHash);
    static void PlayAndEnable(Platform::Animator& animator, std::string_view stateName, int layer);
    static void PlayAndEnable(Platform::Animator& animator, std::int32_t stateNameHash, int layer);
    static void PlayAndEnable(Platform::Animator& animator, std::string_view stateName, int layer,
                              float normalizedTime);
    static void PlayAndEnable(Platform::Animator& animator, std::int32_t stateNameHash, int layer,
                              float normalizedTime);
    // Plays the state when the layer has it; false (nothing played) otherwise.
    static bool CheckAndPlay(Platform::Animator& animator, std::int32_t stateNameHash, int layer, float normalizedTime);
};

} // namespace Vorex::Shell
