// client/shell/data/LData.h
//
// LData — the player-local key/value store: typed values kept in the engine's stored preferences
// (Platform::PlayerPrefs) as "ld1_" + key, each the Base64 text of its Kavo bytes (ASerializer), with an optional
// expiry per key (key + "LDATA_CACHE_EXPIRATION": a stamp on DateTimeHelper's scale, decimal text) and a per-player
// key form (key + "_" + psid). What was last read or written is cached per key for the process ("" for a key found
// absent); only Remove drops a cache entry. The store never forces a write: the engine saves the stored preferences
// on its own schedule (at quit).
// - A value that fails to decode reads as T's default value (logged by ASerializer), not the caller's default; the
//   stored text stays.
// - An expiry of 1 .. 2591999 seconds is relative to now; 2592000 and above is a moment; 0 or below stores none
//   and leaves an earlier expiry of the key in place.
// Threads: main thread only (the cache is unlocked).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "client/shell/data/ASerializer.h"
#include "client/shell/foundation/DateTimeHelper.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/foundation/TextFormat.h"
#include "platform/storage/PlayerPrefs.h"

namespace Vorex::Shell {

class LData {
public:
    static constexpr const char* LDataPre = "ld1_";
    static constexpr const char* cacheExpirationKey = "LDATA_CACHE_EXPIRATION";
    static constexpr const char* kInputKeyPrefix = "InputKey_";
    static constexpr std::int64_t kLastRelativeExpiration = 2591999;
    // {0} key, {1} psid, {2} defaultValue.
    static constexpr const char* kGetByPsidError = "GetByPsid---Error--->{0}_{1},{2}";
    // {0} key, {1} psid, {2} value, {3} expiration.
    static constexpr const char* kSaveByPsidError = "SaveByPsid---Error--->{0}_{1}, {2}, {3}";

    static void Init() {}

    template <class T> static T Get(const std::string& key, const T& defaultValue) {
        const std::string& text = CachedText(key);
        if (text.empty())
            return defaultValue;
        if (Expired(key)) {
            Remove(key);
            return defaultValue;
        }
        return ASerializer::DeserializeNoJson<T>(text);
    }

    template <class T> static void Save(const std::string& key, const T& value, std::int64_t expiration = 0) {
        StoreExpiration(key, expiration);
        Store(key, ASerializer::SerializeNoJson(value));
    }

    static void Remove(const std::string& key);
    static bool HasDataKey(const std::string& key);

    template <class T> static T GetByPsid(const std::string& psid, const std::string& key, const T& defaultValue) {
        if (psid.empty()) {
            Log::Error(FormatText(kGetByPsidError, {key, psid, Log::Join(defaultValue)}));
            return defaultValue;
        }
        return Get<T>(key + "_" + psid, defaultValue);
    }
    template <class T>
    static void SaveByPsid(const std::string& psid, const std::string& key, const T& value,
                           std::int64_t expiration = 0) {
        if (psid.empty()) {
            Log::Error(FormatText(kSaveByPsidError, {key, psid, Log::Join(value), std::to_string(expiration)}));
            return;
        }
        Save<T>(key + "_" + psid, value, expiration);
    }
    // No check of psid: an empty one removes key + "_".
    static void RemoveByPsid(const std::string& psid, const std::string& key) { Remove(key + "_" + psid); }
    static bool HasDataKeyByPsid(const std::string& psid, const std::string& key) {
        return HasDataKey(key + "_" + psid);
    }

    static std::int32_t GetKeyTable(std::int32_t id, std::int32_t defaultValue) {
        return Get<std::int32_t>(kInputKeyPrefix + std::to_string(id), defaultValue);
    }
    static void SaveKeyTable(std::int32_t id, std::int32_t KeyId) {
        Save<std::int32_t>(kInputKeyPrefix + std::to_string(id), KeyId, 0);
    }

    // The cached text of a key, for inspection: none when the key has no cache entry.
    static const std::string* CachedTextForTests(const std::string& key);

private:
    static const std::string& CachedText(const std::string& key);
    static bool Expired(const std::string& key);
    static void StoreExpiration(const std::string& key, std::int64_t expiration);
    static void Store(const std::string& key, std::string text);
    // The stored text of `key` (no prefix) as a signed 64-bit decimal; 0 when absent, empty or not a number.
    static std::int64_t GetLong(std::string_view key);
    // head + tail in the class's one key buffer; valid until the next call.
    static std::string_view KeyInBuffer(std::string_view head, std::string_view tail);
};

} // namespace Vorex::Shell
