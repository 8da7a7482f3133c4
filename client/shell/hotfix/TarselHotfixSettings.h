// client/shell/hotfix/TarselHotfixSettings.h
//
// TarselHotfixSettings — the hot-fix settings the build writes beside the code modules: an enciphered JSON object
// in "VorexSetting/TarselHotfixSettings.txt". The client reads only DllEncryptKey (the code modules' key), which is
// never logged. The settings key is built at run time from the file name and the build's padding
// (Platform::CodeLoad::CodePackaging), the rule the content builder packages with.
// Threads: main thread.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Vorex::Shell {

class TarselHotfixSettings {
public:
    static constexpr const char* ConfigFileName = "TarselHotfixSettings.txt";

    bool Enabled = false;
    std::vector<std::int32_t> RandomData;
    std::string DllEncryptKey;
    std::vector<std::string> HotfixAssemblies;
    std::vector<std::string> AOTAssemblies;
    bool Combine = true;
    std::vector<std::int32_t> uncryptedCombineSizes;
    std::vector<std::string> combinedFiles;
    bool AotFilterEnabled = false;
    std::string AotFileRes;

    static constexpr auto Fields() {
        using T = TarselHotfixSettings;
        return std::make_tuple(PLATFORM_JSON_FIELD(T, Enabled), PLATFORM_JSON_FIELD(T, RandomData),
                               PLATFORM_JSON_FIELD(T, DllEncryptKey), PLATFORM_JSON_FIELD(T, HotfixAssemblies),
                               PLATFORM_JSON_FIELD(T, AOTAssemblies), PLATFORM_JSON_FIELD(T, Combine),
                               PLATFORM_JSON_FIELD(T, uncryptedCombineSizes), PLATFORM_JSON_FIELD(T, combinedFiles),
                               PLATFORM_JSON_FIELD(T, AotFilterEnabled), PLATFORM_JSON_FIELD(T, AotFileRes));
    }

    // The 32 settings-key bytes.
    static std::array<std::uint8_t, 32> Key();
    // The settings of the given (stored) bytes; null when they do not decipher or parse.
    static std::unique_ptr<TarselHotfixSettings> FromStored(const std::vector<std::uint8_t>& bytes);
    // The settings of the given deciphered bytes (the JSON text); null when they do not parse.
    static std::unique_ptr<TarselHotfixSettings> FromPlain(const std::vector<std::uint8_t>& bytes);
    // Reads the settings file (a read failure is not caught) and returns FromStored of its bytes.
    static std::unique_ptr<TarselHotfixSettings> Load();
};

} // namespace Vorex::Shell
