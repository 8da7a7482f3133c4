#include "client/shell/data/LData.h"

#include <charconv>
#include <memory_resource>

#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

// The cache's entries come from a pool of the main thread (the class's only thread): a first read of a key adds
// one, and the general allocator cost about as much as the stored-preference read itself.
using Cache = std::pmr::unordered_map<std::string, std::string>;
Cache& CacheData() {
    static std::pmr::unsynchronized_pool_resource pool;
    static Cache cacheData(&pool);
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

// The stored-preference key a Get reads, built in a buffer kept for the main thread (the class's only thread), so
// a Get allocates nothing for it.
std::string_view LData::KeyInBuffer(std::string_view head, std::string_view tail) {
    static std::string buffer;
    buffer.assign(head).append(tail);
    return buffer;
}

const std::string& LData::CachedText(const std::string& key) {
    // One hash of the key answers the look-up and places the entry; a key absent from the stored preferences is
    // cached with the empty text.
    const auto [it, added] = CacheData().try_emplace(key);
    if (added)
        Platform::PlayerPrefs::TryGetString(KeyInBuffer(LDataPre, key), it->second);
    return it->second;
}

bool LData::Expired(const std::string& key) {
    // One read answers both whether the key has an expiry and what it is: an absent key reads as 0, as a stored
    // text that is no number does, and neither expires.
    const std::int64_t expiry = GetLong(KeyInBuffer(key, cacheExpirationKey));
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

std::int64_t LData::GetLong(std::string_view key) {
    static std::string text; // reused: the class runs on the main thread only
    text.clear();
    Platform::PlayerPrefs::TryGetString(key, text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return value;
}

} // namespace Vorex::Shell
