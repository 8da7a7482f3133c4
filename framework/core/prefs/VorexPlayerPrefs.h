// framework/core/prefs/VorexPlayerPrefs.h
//
// VorexPlayerPrefs — the framework's only door to the stored preferences. Every operation but Save refuses a
// key outside VorexPlayerPrefsKeyDefine (exact, case-sensitive) with VorexException and touches nothing.
// Setters and deletes do not flush: callers call Save. Main thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

namespace Vorex::Core {

class VorexPlayerPrefs {
public:
    static void SetInt(const std::string& key, std::int32_t value);
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue);
    static std::int32_t GetInt(const std::string& key);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue);
    static float GetFloat(const std::string& key);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static std::string GetString(const std::string& key);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Removes every declared key not in `exclusion`; keys outside the table are left alone.
    static void DeleteAllVorexKey(const std::optional<std::unordered_set<std::string>>& exclusion = std::nullopt);
    static void Save();

    // The declared keys, built once from the key table.
    static const std::unordered_set<std::string>& KeysSet();
    static constexpr const char* kInvalidKeyPrefix = "Invalid VorexPlayerPrefs Key,Please Define Key(";
    static constexpr const char* kInvalidKeySuffix = ") In Class VorexPlayerPrefsKeyDefine Brfore Ues It.";
    // kInvalidKeyPrefix + key + kInvalidKeySuffix.
    static std::string InvalidKeyMessage(const std::string& key);
};

} // namespace Vorex::Core
