// platform/storage/PlayerPrefs.h
//
// PlayerPrefs — typed stored preferences (32-bit int, float, string by key).
// - Kept in memory; loaded on first use from kFileName in Application::PersistentDataPath().
// - Save() writes the whole store to a temporary file in that folder and renames it over the old
//   one, so a crash leaves either the old or the new store, never a half-written one. Nothing is
//   written before Save() (the framework calls it) or before the application quits (Engine::Quit saves a
//   store that holds changes, as the real engine does).
// - A store file that cannot be read back (corrupt, foreign, truncated) is logged at error level
//   and treated as empty; it stays on disk untouched until the next Save() replaces it.
// - Get* returns the default when the key is missing or holds another type; Set* replaces any type.
// Threads: every call may come from any thread (one lock).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Platform {

class PlayerPrefs {
public:
    static constexpr const char* kFileName = "playerprefs.vxp";
    // Logged (error level), followed by the file path, when the store file cannot be read.
    static constexpr const char* kUnreadableStoreMessage = "PlayerPrefs: ignoring unreadable preferences file ";

    static void SetInt(const std::string& key, std::int32_t value);
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    // The string under `key` into `value` (its storage reused), true; false and `value` untouched when the key is
    // missing or holds another type. Builds no key string and copies nothing on a miss.
    static bool TryGetString(std::string_view key, std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the store atomically (see above). Raises the IOException family on failure (a full
    // disk: IOException(HResult::DiskFull)); the old file is then still intact and memory keeps
    // the unsaved values.
    static void Save();
    // Save() when a value was set or deleted since the store was loaded or last saved; otherwise nothing.
    static void SaveIfChanged();

    // The store file: the one loaded, or where the next load will look.
    static std::string StorePath();
    // Drops the memory state without saving, so the next call reloads from disk (a restart).
    static void ResetForTests();
};

} // namespace Platform
