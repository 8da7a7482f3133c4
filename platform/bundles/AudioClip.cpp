/*
 * Works out a clip's load state from the current frame count whenever it is asked, with no timer
 * or stored state to update; Encode builds the bytes the constructor takes apart.
 */
#include "platform/bundles/AudioClip.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace Platform {

// Short input is accepted: no bytes means ready at once, and without a second byte the load
// succeeds.
AudioClip::AudioClip(std::string name, const std::vector<std::uint8_t>& bytes)
    : Object(std::move(name)), m_readyFrame(Time::FrameCount() + (bytes.empty() ? 0 : bytes[0])),
      m_fails(bytes.size() > 1 && bytes[1] != 0),
      m_data(bytes.size() > 2 ? bytes.begin() + 2 : bytes.end(), bytes.end()) {}

AudioDataLoadState AudioClip::loadState() const {
    if (Time::FrameCount() < m_readyFrame)
        return AudioDataLoadState::Loading;
    return m_fails ? AudioDataLoadState::Failed : AudioDataLoadState::Loaded;
}

std::vector<std::uint8_t> AudioClip::Encode(std::uint8_t frames, bool fails, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes(2 + data.size());
    bytes[0] = frames;
    bytes[1] = fails ? 1 : 0;
    std::copy(data.begin(), data.end(), bytes.begin() + 2);
    return bytes;
}

} // namespace Platform
