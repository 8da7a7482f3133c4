// platform/engine/Animation.h
//
// The two animation components as the framework drives them, recording what they were told to play:
// Animation (legacy clips with one named state each) and Animator (a state machine whose states are found by
// name hash per layer). Nothing is animated headless: a state's time moves only when code sets it; tests read
// the states and Played() to see which clip or state was asked for, in order.
// AnimationClip, RuntimeAnimatorController and AnimatorOverrideController are also the animation assets as
// asset code asks for them by type.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace Platform {

// A legacy clip as data: its length in seconds and its sampling rate.
class AnimationClip : public Object {
public:
    explicit AnimationClip(std::string name, float length = 1, float frameRate = 30)
        : Object(std::move(name)), m_length(length), m_frameRate(frameRate) {}
    float Length() const { return m_length; }
    float FrameRate() const { return m_frameRate; }

private:
    float m_length;
    float m_frameRate;
};

// The play state of one clip inside an Animation. The normalised time is time / length (0 for a clip of
// length 0).
class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<AnimationClip> clip) : m_clip(std::move(clip)) {}
    const std::string& Name() const { return m_clip->GetName(); }
    const std::shared_ptr<AnimationClip>& Clip() const { return m_clip; }
    float Length() const { return m_clip->Length(); }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    float Weight() const { return m_weight; }
    void SetWeight(float weight) { m_weight = weight; }
    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    float Time() const { return m_time; }
    void SetTime(float time) { m_time = time; }
    float NormalizedTime() const { return Length() == 0 ? 0 : m_time / Length(); }
    void SetNormalizedTime(float t) { m_time = t * Length(); }
    bool IsPlaying() const { return m_playing; }

private:
    friend class Animation;
    std::shared_ptr<AnimationClip> m_clip;
    bool m_enabled = false;
    float m_weight = 0;
    float m_speed = 1;
    float m_time = 0;
    bool m_playing = false;
};

class RuntimeAnimatorController : public Object {
public:
    using Object::Object;
};

class AnimatorOverrideController : public RuntimeAnimatorController {
public:
    using RuntimeAnimatorController::RuntimeAnimatorController;
};

class Animation : public Behaviour {
public:
    Animation() = default;
    // The copy gets its own states (same clips, nothing playing).
    Animation(const Animation& other);

    // A clip of length 1 s at 30 frames per second under `name`.
    void AddClip(std::string name);
    // A state for `clip` (a second clip of the same name replaces the first one's state). The first clip added
    // becomes the default clip unless one is set.
    void AddClip(std::shared_ptr<AnimationClip> clip);
    bool HasClip(std::string_view name) const;
    // The default clip (played by Play()), or null.
    std::shared_ptr<AnimationClip> GetClip() const { return m_clip; }
    void SetClip(std::shared_ptr<AnimationClip> clip) { m_clip = std::move(clip); }
    // The state of that name, or null.
    std::shared_ptr<AnimationState> GetState(std::string_view name) const;
    // Every state, in the order the clips were added.
    const std::vector<std::shared_ptr<AnimationState>>& States() const { return m_states; }

    // Plays the named state (the others stop): records `name`, enables the state and marks it playing; false,
    // nothing recorded, when the component lacks that clip.
    bool Play(std::string_view name);
    // Plays the default clip; false without one.
    bool Play();
    // As Play(name) (no blending headless).
    bool CrossFade(std::string_view name) { return Play(name); }
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // Stops every state / the named one; a stopped state rewinds to time 0, as the engine's do.
    void Stop();
    void Stop(std::string_view name);
    const std::vector<std::string>& Played() const { return m_played; }

private:
    std::vector<std::shared_ptr<AnimationState>> m_states;
    std::shared_ptr<AnimationClip> m_clip;
    std::vector<std::string> m_played;
};

// The animator's play calls, as recorded: the state's name hash, the layer (-1: any) and the normalised time
// (negative infinity: keep the current one).
struct AnimatorPlay {
    std::int32_t stateNameHash = 0;
    int layer = -1;
    float normalizedTime = -std::numeric_limits<float>::infinity();
    friend bool operator==(const AnimatorPlay&, const AnimatorPlay&) = default;
};

class Animator : public Behaviour {
public:
    // The engine's hash of a state name (CRC-32 of its UTF-8 bytes, as a signed 32-bit number).
    static std::int32_t StringToHash(std::string_view name);

    // The states authored on each layer.
    void AddState(int layer, std::string_view stateName);
    bool HasState(int layer, std::int32_t stateNameHash) const;

    // Record the call (the engine plays any state it is given; an unknown one does nothing). Played() lists the
    // names given to the name forms; Plays() every call in order.
    void Play(std::string_view stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    void Play(std::int32_t stateNameHash, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    const std::vector<std::string>& Played() const { return m_played; }
    const std::vector<AnimatorPlay>& Plays() const { return m_plays; }

private:
    struct LayerState {
        int layer;
        std::int32_t hash;
    };
    std::vector<LayerState> m_states;
    std::vector<std::string> m_played;
    std::vector<AnimatorPlay> m_plays;
};

} // namespace Platform
