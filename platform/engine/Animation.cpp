/*
 * Keeps the play state of clips and records play requests without animating anything. Animation
 * finds its states by clip name, and playing, stopping and querying by name all go through
 * GetState. Animator keeps authored states as pairs of layer and name hash, and its play calls are
 * recorded without being checked against them.
 */
#include "platform/engine/Animation.h"

#include <algorithm>
#include <zlib.h>

namespace Platform {

Animation::Animation(const Animation& other) : Behaviour(other), m_clip(other.m_clip) {
    // Only the clips are taken over: weight, speed and time start at their defaults, and the
    // record of played names starts empty.
    for (auto& state : other.m_states)
        m_states.push_back(std::make_shared<AnimationState>(state->Clip()));
}

void Animation::AddClip(std::string name) {
    AddClip(std::make_shared<AnimationClip>(std::move(name)));
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip) {
    if (!clip)
        return;
    auto state = std::make_shared<AnimationState>(clip);
    // Replacing in place keeps the state's position and names unique. A state pointer fetched
    // earlier then refers to the detached state.
    auto same = std::find_if(m_states.begin(), m_states.end(), [&](auto& s) { return s->Name() == clip->GetName(); });
    if (same != m_states.end())
        *same = std::move(state);
    else
        m_states.push_back(std::move(state));
    // The clip is moved last because the name search above still reads it.
    if (!m_clip)
        m_clip = std::move(clip);
}

bool Animation::HasClip(std::string_view name) const {
    return GetState(name) != nullptr;
}

std::shared_ptr<AnimationState> Animation::GetState(std::string_view name) const {
    for (auto& state : m_states)
        if (state->Name() == name)
            return state;
    return nullptr;
}

bool Animation::Play(std::string_view name) {
    auto state = GetState(name);
    if (!state)
        return false;
    // The others only stop playing; they stay enabled and keep their time. The chosen state is not
    // rewound either.
    for (auto& other : m_states)
        if (other != state)
            other->m_playing = false;
    state->m_enabled = true;
    state->m_playing = true;
    m_played.emplace_back(name);
    return true;
}

bool Animation::Play() {
    // Goes by the default clip's name, so a clip given to SetClip without a state of that name
    // returns false.
    return m_clip && Play(m_clip->GetName());
}

bool Animation::IsPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](auto& s) { return s->IsPlaying(); });
}

bool Animation::IsPlaying(std::string_view name) const {
    auto state = GetState(name);
    return state && state->IsPlaying();
}

void Animation::Stop() {
    for (auto& state : m_states)
        Stop(state->Name());
}

void Animation::Stop(std::string_view name) {
    if (auto state = GetState(name)) {
        state->m_playing = false;
        state->m_enabled = false;
        state->m_time = 0;
    }
}

std::int32_t Animator::StringToHash(std::string_view name) {
    // Hashes with the top bit set come out negative: "123456789" has CRC-32 0xCBF43926, which
    // becomes -873187034. An empty name gives 0.
    auto crc = crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

void Animator::AddState(int layer, std::string_view stateName) {
    m_states.push_back({layer, StringToHash(stateName)});
}

bool Animator::HasState(int layer, std::int32_t stateNameHash) const {
    return std::any_of(m_states.begin(), m_states.end(),
                       [&](const LayerState& s) { return s.layer == layer && s.hash == stateNameHash; });
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    m_played.emplace_back(stateName);
    m_plays.push_back({StringToHash(stateName), layer, normalizedTime});
}

void Animator::Play(std::int32_t stateNameHash, int layer, float normalizedTime) {
    m_plays.push_back({stateNameHash, layer, normalizedTime});
}

} // namespace Platform
