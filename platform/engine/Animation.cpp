#include "platform/engine/Animation.h"

#include <algorithm>

namespace Platform {

bool Animation::HasClip(std::string_view name) const {
    return std::find(m_clips.begin(), m_clips.end(), name) != m_clips.end();
}

bool Animation::Play(std::string_view name) {
    if (!HasClip(name))
        return false;
    m_played.emplace_back(name);
    return true;
}

} // namespace Platform
