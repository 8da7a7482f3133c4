// app-core/helpers/LocalDataHolder.h
//
// LocalDataHolder — integer and boolean preferences cached in front of the stored preferences (PlayerPrefs).
// Set writes through (a bool as 1 or 0); Get answers from the cache and, on a miss, reads the store once (the
// default when absent) and caches that, so a later change of the store made elsewhere is not seen.
// Int keys stand for key texts registered with RegisterKey; an int key without a text is refused with
// std::out_of_range (kUnregisteredKey) and nothing is read or written. The cache and the int keys are process
// state: a restart (the process reset) starts them empty; the stored values stay in the store.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <string>

namespace OrbCore {

class LocalDataHolder {
public:
    static constexpr const char* kUnregisteredKey = "LocalDataHolder: no key text registered for int key ";
    static constexpr const char* kKeyTextTaken = "LocalDataHolder: int key already registered with another text: ";

    // Gives int key `key` its text. Registering the same text again is fine; another text is refused with
    // std::invalid_argument (kKeyTextTaken), keeping the first.
    static void RegisterKey(std::int32_t key, const std::string& text);

    static void SetInt(const std::string& key, std::int32_t value);
    static void SetBool(const std::string& key, bool value);
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue);
    static void DeleteData(const std::string& key);

    static void SetInt(std::int32_t key, std::int32_t value);
    static void SetBool(std::int32_t key, bool value);
    static std::int32_t GetInt(std::int32_t key, std::int32_t defaultValue);
};

} // namespace OrbCore
