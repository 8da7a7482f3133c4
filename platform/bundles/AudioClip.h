// platform/bundles/AudioClip.h
//
// AudioClip — a sound asset of a bundle whose sound data is loaded in the background, as the engine loads it:
// it is Loading when made and reaches Loaded (or Failed) a given number of frames later, as the player loop's
// frame count moves on. The container stores that frame count and whether the load fails in the asset's first
// two bytes (the rest is the sound data).
// Threads: main thread.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Object.h"

namespace Platform {

enum class AudioDataLoadState : std::int32_t { Unloaded = 0, Loading = 1, Loaded = 2, Failed = 3 };

class AudioClip : public Object {
public:
    // `bytes`: frames to load, fails (0 or 1), then the sound data.
    AudioClip(std::string name, const std::vector<std::uint8_t>& bytes);
    AudioDataLoadState loadState() const;
    const std::vector<std::uint8_t>& data() const { return m_data; }

    // The asset bytes of a clip that loads in `frames` frames (or fails then).
    static std::vector<std::uint8_t> Encode(std::uint8_t frames, bool fails, const std::vector<std::uint8_t>& data);

private:
    int m_readyFrame;
    bool m_fails;
    std::vector<std::uint8_t> m_data;
};

} // namespace Platform
