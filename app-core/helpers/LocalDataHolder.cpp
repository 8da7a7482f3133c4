// app-core/helpers/LocalDataHolder.cpp
#include "app-core/helpers/LocalDataHolder.h"

#include <stdexcept>
#include <unordered_map>

#include "platform/process/ProcessReset.h"
#include "platform/storage/PlayerPrefs.h"

namespace OrbCore {
namespace {

// Puts an integer cache in front of PlayerPrefs and lets int keys stand in for key texts. The
// int-key overloads resolve the text through KeyText and pass on to the string overloads, which
// are the ones that touch cache and store. Both maps sit in one object that the process reset
// replaces, so int keys must be registered again afterwards.
struct Maps {
    std::unordered_map<std::string, std::int32_t> intMap;
    std::unordered_map<std::int32_t, std::string> stringMap;
};

// Built on first use, so a static initialiser in another file can already register keys.
Maps& TheMaps() {
    static Maps maps;
    return maps;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::AppCore, "LocalDataHolder", [] { TheMaps() = {}; });

const std::string& KeyText(std::int32_t key) {
    const auto& texts = TheMaps().stringMap;
    auto it = texts.find(key);
    if (it == texts.end())
        throw std::out_of_range(LocalDataHolder::kUnregisteredKey + std::to_string(key));
    // The reference stays valid while other keys are added, since unordered_map does not move its
    // elements.
    return it->second;
}

} // namespace

void LocalDataHolder::RegisterKey(std::int32_t key, const std::string& text) {
    auto [it, added] = TheMaps().stringMap.try_emplace(key, text);
    if (!added && it->second != text)
        throw std::invalid_argument(kKeyTextTaken + std::to_string(key));
}

void LocalDataHolder::SetInt(const std::string& key, std::int32_t value) {
    TheMaps().intMap[key] = value;
    Platform::PlayerPrefs::SetInt(key, value);
}

void LocalDataHolder::SetBool(const std::string& key, bool value) {
    SetInt(key, value ? 1 : 0);
}

std::int32_t LocalDataHolder::GetInt(const std::string& key, std::int32_t defaultValue) {
    auto& cache = TheMaps().intMap;
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    const std::int32_t value = Platform::PlayerPrefs::GetInt(key, defaultValue);
    // A default is cached like a stored value: after a miss with default 5, a later call with
    // default 7 still returns 5.
    cache.emplace(key, value);
    return value;
}

void LocalDataHolder::DeleteData(const std::string& key) {
    // Dropping the cached value too makes the next GetInt ask the store again.
    TheMaps().intMap.erase(key);
    Platform::PlayerPrefs::DeleteKey(key);
}

void LocalDataHolder::SetInt(std::int32_t key, std::int32_t value) {
    SetInt(KeyText(key), value);
}

void LocalDataHolder::SetBool(std::int32_t key, bool value) {
    SetBool(KeyText(key), value);
}

std::int32_t LocalDataHolder::GetInt(std::int32_t key, std::int32_t defaultValue) {
    return GetInt(KeyText(key), defaultValue);
}

} // namespace OrbCore
