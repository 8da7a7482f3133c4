// framework/core/filesystem/VorexSetting.h
//
// VorexSetting — the framework's own settings record, "VorexSetting/EditorSetting/VorexSetting.json": the source
// folders that go into a build, where they land, and the ones left out. GetInstance loads it once (writable
// copy first, else built-in) or, when the file is nowhere, creates it with empty lists and writes it out as
// indented JSON. A file that is not valid JSON raises Platform::JsonException and caches nothing, so the next
// call tries again. Save writes the instance to the writable copy (replaced atomically).
// Threads: main thread; the first call caches without a lock.
#pragma once
#include <string>
#include <tuple>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Vorex::Core {

class VorexSetting {
public:
    static constexpr const char* kFilePath = "VorexSetting/EditorSetting/VorexSetting.json";

    std::vector<std::string> includeBuildSourcePaths;
    std::vector<std::string> includeBuildTargetPaths;
    std::vector<std::string> excludeBuildSourcePaths;

    static VorexSetting& GetInstance();
    void Save() const;
    std::string FilePath() const { return kFilePath; }

    // Forgets the cached instance. Tests only.
    static void ResetForTests();

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(VorexSetting, includeBuildSourcePaths),
                               PLATFORM_JSON_FIELD(VorexSetting, includeBuildTargetPaths),
                               PLATFORM_JSON_FIELD(VorexSetting, excludeBuildSourcePaths));
    }
};

} // namespace Vorex::Core
