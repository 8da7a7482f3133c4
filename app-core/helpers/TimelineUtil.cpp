// app-core/helpers/TimelineUtil.cpp
#include "app-core/helpers/TimelineUtil.h"

#include "platform/engine/SequencePlayer.h"

namespace OrbCore {
namespace {

char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

} // namespace

void TimelineUtil::SetBinding(const std::shared_ptr<Platform::SequencePlayer>& director, std::string_view key,
                              const std::shared_ptr<Platform::Object>& value) {
    if (!director || key.empty())
        return;
    const auto sequence = director->GetSequence();
    if (!sequence)
        return;
    for (const auto& output : sequence->outputs)
        if (EqualsIgnoreCase(output.streamName, key)) {
            director->SetGenericBinding(output.sourceObject, value);
            return;
        }
}

void TimelineUtil::SetAllBinding(const std::shared_ptr<Platform::SequencePlayer>& director,
                                 const std::shared_ptr<Platform::Object>& value) {
    if (!director)
        return;
    if (const auto sequence = director->GetSequence())
        for (const auto& output : sequence->outputs)
            director->SetGenericBinding(output.sourceObject, value);
}

void TimelineUtil::MuteTrack(const std::shared_ptr<Platform::SequencePlayer>& director, std::string_view trackName,
                             bool isMute) {
    if (!director)
        return;
    const auto tracks = std::dynamic_pointer_cast<Platform::TrackSequence>(director->GetSequence());
    if (!tracks)
        return;
    for (const auto& track : tracks->rootTracks)
        if (track && EqualsIgnoreCase(track->GetName(), trackName)) {
            track->SetMuted(isMute);
            return;
        }
}

} // namespace OrbCore
