// app-core/helpers/TimelineUtil.h
//
// TimelineUtil — binds objects to the outputs of a sequence player and mutes the root tracks of its sequence.
// Names are matched ignoring ASCII case, byte by byte; the first match wins. A missing player, an empty key or a
// player without a sequence does nothing.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string_view>

namespace Platform {
class Object;
class SequencePlayer;
} // namespace Platform

namespace OrbCore {

class TimelineUtil {
public:
    // Binds `value` to the source of the first output whose stream name is `key`.
    static void SetBinding(const std::shared_ptr<Platform::SequencePlayer>& director, std::string_view key,
                           const std::shared_ptr<Platform::Object>& value);
    // Binds `value` to the source of every output.
    static void SetAllBinding(const std::shared_ptr<Platform::SequencePlayer>& director,
                              const std::shared_ptr<Platform::Object>& value);
    // Sets the muted flag of the first root track named `trackName`, when the sequence is track-based.
    static void MuteTrack(const std::shared_ptr<Platform::SequencePlayer>& director, std::string_view trackName,
                          bool isMute);
};

} // namespace OrbCore
