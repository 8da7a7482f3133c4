#include "client/shell/data/LData.h"

#include <charconv>

#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

std::unordered_map<std::string, std::string>& CacheData() {
    static std::unordered_map<std::string, std::string> cacheData;
    return cacheData;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "LData", [] { CacheData().clear(); });

std::string ExpirationKey(const std::string& key) {
    return key + LData::cacheExpirationKey;
}

// The device's local now on the stamp scale, without the server or test offsets.
std::int64_t LocalNowStamp() {
    return DateTimeHelper::GetTimeStamp(DateTime::Now());
}

} // namespace

const std::string& LData::CachedText(const std::string& key) {
    auto& cache = CacheData();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, Platform::PlayerPrefs::GetString(LDataPre + key, "")).first;
    return it->second;
}

bool LData::Expired(const std::string& key) {
    // One read answers both whether the key has an expiry and what it is: an absent key reads as 0, as a stored
    // text that is no number does, and neither expires. The key's text is built in a buffer kept for the main
    // thread, so a Get allocates nothing for it.
    static std::string expirationKey;
    expirationKey.assign(key).append(cacheExpirationKey);
    const std::int64_t expiry = GetLong(expirationKey);
    return expiry > 0 && LocalNowStamp() >= expiry;
}

void LData::StoreExpiration(const std::string& key, std::int64_t expiration) {
    if (expiration >= 1 && expiration <= kLastRelativeExpiration)
        expiration += LocalNowStamp();
    if (expiration > 0)
        Platform::PlayerPrefs::SetString(ExpirationKey(key), std::to_string(expiration));
}

void LData::Store(const std::string& key, std::string text) {
    Platform::PlayerPrefs::SetString(LDataPre + key, text);
    CacheData()[key] = std::move(text);
}

void LData::Remove(const std::string& key) {
    Platform::PlayerPrefs::DeleteKey(LDataPre + key);
    CacheData().erase(key);
    const std::string expirationKey = ExpirationKey(key);
    if (Platform::PlayerPrefs::HasKey(expirationKey))
        Platform::PlayerPrefs::DeleteKey(expirationKey);
}

bool LData::HasDataKey(const std::string& key) {
    return Platform::PlayerPrefs::HasKey(LDataPre + key);
}

const std::string* LData::CachedTextForTests(const std::string& key) {
    auto& cache = CacheData();
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : &it->second;
}

std::int64_t LData::GetLong(const std::string& key) {
    const std::string text = Platform::PlayerPrefs::GetString(key, "");
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return value;
}

} // namespace Vorex::Shell
