// framework/hotfix/model/DiffInfo.h
//
// DiffInfo — one file change of a patch; DiffData — the patch manifest "diffManifest.json" at the root of every
// patch archive, a JSON object {"diffInfos": [DiffInfo, ...]} read by member name (missing members keep their
// defaults; a member of the wrong JSON type makes the read fail with Platform::JsonException).
// Threads: plain values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/hotfix/error/HotfixEnums.h"
#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Hotfix {

struct DiffInfo {
    std::string virtualPath; // forward slashes
    std::string fileMd5;     // MD5 of the file after the change
    PatchType patchType = PatchType::DIFF;
    std::int64_t fileSize = 0;              // bytes after the change
    std::string downloadUrl;                // where the whole new file can be fetched again
    std::vector<std::string> referenceTags; // optional-package tags whose packages use the file; empty when none
    bool isInFirst = false;
    bool isInAll = false;

    DiffInfo() = default;
    DiffInfo(std::string virtualPath_, PatchType patchType_, std::string fileMd5_, std::int64_t fileSize_,
             std::string downloadUrl_)
        : virtualPath(std::move(virtualPath_)), fileMd5(std::move(fileMd5_)), patchType(patchType_),
          fileSize(fileSize_), downloadUrl(std::move(downloadUrl_)) {}
    // Every "\" of the path becomes "/"; the MD5 is empty.
    DiffInfo(std::string_view virtualPath_, PatchType patchType_);

    bool operator==(const DiffInfo&) const = default;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(DiffInfo, virtualPath), PLATFORM_JSON_FIELD(DiffInfo, fileMd5),
                               PLATFORM_JSON_FIELD(DiffInfo, patchType), PLATFORM_JSON_FIELD(DiffInfo, fileSize),
                               PLATFORM_JSON_FIELD(DiffInfo, downloadUrl), PLATFORM_JSON_FIELD(DiffInfo, referenceTags),
                               PLATFORM_JSON_FIELD(DiffInfo, isInFirst), PLATFORM_JSON_FIELD(DiffInfo, isInAll));
    }
};

struct DiffData {
    std::vector<DiffInfo> diffInfos;

    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(DiffData, diffInfos)); }

    // Reads a manifest text. Raises Platform::JsonException for malformed JSON or a member of the wrong type.
    static DiffData FromJson(std::string_view json);
};

} // namespace Vorex::Framework::Hotfix
