// time-of-day/volume/ProfileRecord.h
//
// ProfileRecord — the stored form of profiles and cycle profiles: one JSON object per file, with the stored
// field names. A profile: {"ProfileId", "ProfileName", "Identify", "components": [component...]}; a component:
// {"type": kind name, "active": bool, <parameter field>: {"m_OverrideState": bool, "m_Value": value}...}; a
// cycle profile: {"ProfileId", "ProfileName", "Identify", "KeyFrameList": [{"Name", "Time", "KeyProfile":
// profile}...]}. Values: numbers and bools as such; colours {"r","g","b","a"}; vectors and quaternions
// {"x","y"[,"z"[,"w"]]}; ranges {"_valueMinMax": {"x","y","z"}, "_isInt"}; gradients {"colorKeys": [{"color",
// "time"}], "alphaKeys": [{"alpha","time"}]}. Engine object references (textures, curves, templates) are
// written as null and read as left as they are. Members a record does not know are ignored; absent ones keep
// the component's defaults.
// Reading checks the whole shape first and builds a new object: malformed or truncated text, a record of the
// other kind, an unknown component type, a kind listed twice or a value of the wrong shape raise
// ProfileRecordError naming the field ("components[1].value.m_Value"); nothing half-read is handed out.
// The Load functions read a file, log a refusal with the file's path and the error, and give null then.
// Threads: any thread for the text forms once the component classes are registered; Load logs.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "time-of-day/volume/VolumeCycleProfile.h"

namespace Elvora {

class ProfileRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ProfileRecord {
public:
    // {0}: the file's path, {1}: what is wrong with it.
    static constexpr const char* kRefused = "Profile file {0} refused: {1}";
    static constexpr const char* kWrongKind = "a record of the other profile kind";

    static std::string WriteProfile(const VolumeProfile& profile);
    static std::string WriteCycleProfile(const VolumeCycleProfile& cycle);
    static std::shared_ptr<VolumeProfile> ReadProfile(std::string_view text);
    static std::shared_ptr<VolumeCycleProfile> ReadCycleProfile(std::string_view text);
    static std::shared_ptr<VolumeProfile> LoadProfile(const std::string& path);
    static std::shared_ptr<VolumeCycleProfile> LoadCycleProfile(const std::string& path);
};

} // namespace Elvora
