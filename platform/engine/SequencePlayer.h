// platform/engine/SequencePlayer.h
//
// SequencePlayer — the component that plays a sequence asset (timed tracks of animation, activation, audio ...).
// A sequence names its outputs: each OutputBinding has a stream name and a source object (the track that
// drives the output); the player binds a scene object (or any engine object) to each source, as the game
// sets it. A TrackSequence is the track-based kind: named root tracks, each with a muted flag (a muted track
// plays nothing). Headless nothing plays; the player keeps its bindings and the tracks their flags, so code
// that wires sequences can be checked by what it set.
// Threads: main thread only.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"

namespace Platform {

struct OutputBinding {
    std::string streamName;
    std::shared_ptr<Object> sourceObject;
};

class SequenceAsset : public ScriptableObject {
public:
    using ScriptableObject::ScriptableObject;
    std::vector<OutputBinding> outputs;
};

class SequenceTrack : public ScriptableObject {
public:
    using ScriptableObject::ScriptableObject;
    bool IsMuted() const { return m_muted; }
    void SetMuted(bool muted) { m_muted = muted; }

private:
    bool m_muted = false;
};

class TrackSequence : public SequenceAsset {
public:
    using SequenceAsset::SequenceAsset;
    std::vector<std::shared_ptr<SequenceTrack>> rootTracks;
};

class SequencePlayer : public Component {
public:
    std::shared_ptr<SequenceAsset> GetSequence() const { return m_sequence; }
    void SetSequence(std::shared_ptr<SequenceAsset> sequence) { m_sequence = std::move(sequence); }
    // Binds `value` to the output driven by `source` (a null value unbinds it).
    void SetGenericBinding(const std::shared_ptr<Object>& source, std::shared_ptr<Object> value) {
        if (!source)
            return;
        if (value)
            m_bindings[source.get()] = {source, std::move(value)};
        else
            m_bindings.erase(source.get());
    }
    std::shared_ptr<Object> GetGenericBinding(const std::shared_ptr<Object>& source) const {
        auto it = m_bindings.find(source.get());
        return it == m_bindings.end() ? nullptr : it->second.second;
    }

private:
    std::shared_ptr<SequenceAsset> m_sequence;
    // Keyed by the source's address; the source is held so the address stays its own.
    std::map<const Object*, std::pair<std::shared_ptr<Object>, std::shared_ptr<Object>>> m_bindings;
};

} // namespace Platform
