#include "framework/core/prefs/VorexPlayerPrefs.h"

#include "framework/core/base/VorexException.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "platform/storage/PlayerPrefs.h"

namespace Vorex::Core {
namespace {

void CheckKey(const std::string& key) {
    if (!VorexPlayerPrefs::KeysSet().contains(key))
        throw Vorex::VorexException(VorexPlayerPrefs::InvalidKeyMessage(key));
}

} // namespace

const std::unordered_set<std::string>& VorexPlayerPrefs::KeysSet() {
    static const std::unordered_set<std::string> keys(VorexPlayerPrefsKeyDefine::kAll.begin(),
                                                      VorexPlayerPrefsKeyDefine::kAll.end());
    return keys;
}

std::string VorexPlayerPrefs::InvalidKeyMessage(const std::string& key) {
    return kInvalidKeyPrefix + key + kInvalidKeySuffix;
}

void VorexPlayerPrefs::SetInt(const std::string& key, std::int32_t value) {
    CheckKey(key);
    Platform::PlayerPrefs::SetInt(key, value);
}
std::int32_t VorexPlayerPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
    CheckKey(key);
    return Platform::PlayerPrefs::GetInt(key, defaultValue);
}
std::int32_t VorexPlayerPrefs::GetInt(const std::string& key) {
    return GetInt(key, 0);
}

void VorexPlayerPrefs::SetFloat(const std::string& key, float value) {
    CheckKey(key);
    Platform::PlayerPrefs::SetFloat(key, value);
}
float VorexPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    CheckKey(key);
    return Platform::PlayerPrefs::GetFloat(key, defaultValue);
}
float VorexPlayerPrefs::GetFloat(const std::string& key) {
    return GetFloat(key, 0.0f);
}

void VorexPlayerPrefs::SetString(const std::string& key, const std::string& value) {
    CheckKey(key);
    Platform::PlayerPrefs::SetString(key, value);
}
std::string VorexPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    CheckKey(key);
    return Platform::PlayerPrefs::GetString(key, defaultValue);
}
std::string VorexPlayerPrefs::GetString(const std::string& key) {
    return GetString(key, "");
}

bool VorexPlayerPrefs::HasKey(const std::string& key) {
    CheckKey(key);
    return Platform::PlayerPrefs::HasKey(key);
}

void VorexPlayerPrefs::DeleteKey(const std::string& key) {
    CheckKey(key);
    Platform::PlayerPrefs::DeleteKey(key);
}

void VorexPlayerPrefs::DeleteAllVorexKey(const std::optional<std::unordered_set<std::string>>& exclusion) {
    for (const char* key : VorexPlayerPrefsKeyDefine::kAll)
        if (!exclusion || !exclusion->contains(key))
            Platform::PlayerPrefs::DeleteKey(key);
}

void VorexPlayerPrefs::Save() {
    Platform::PlayerPrefs::Save();
}

} // namespace Vorex::Core
