// platform/engine/Animation.h
//
// The two animation components as the framework drives them, recording what they were told to play:
// Animation (legacy clips by name) and Animator (states by name). Nothing is animated headless; tests read
// Played() to see which clip or state was asked for, in order.
// AnimationClip, RuntimeAnimatorController and AnimatorOverrideController are the animation assets as asset code
// asks for them by type; they hold nothing but their name here.
// Threads: main thread only.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace Platform {

class AnimationClip : public Object {
public:
    using Object::Object;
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
    // The clips the component holds, by name (authored with the object).
    void AddClip(std::string name) { m_clips.push_back(std::move(name)); }
    bool HasClip(std::string_view name) const;
    // Records `name` and returns true when the component holds that clip; false (nothing recorded) otherwise.
    bool Play(std::string_view name);
    const std::vector<std::string>& Played() const { return m_played; }

private:
    std::vector<std::string> m_clips;
    std::vector<std::string> m_played;
};

class Animator : public Behaviour {
public:
    // Records the state name (the engine plays any state name it is given; an unknown one does nothing).
    void Play(std::string_view stateName) { m_played.emplace_back(stateName); }
    const std::vector<std::string>& Played() const { return m_played; }

private:
    std::vector<std::string> m_played;
};

} // namespace Platform
