// framework/hotfix/control/HFControlData.h
//
// The control documents the update servers publish, one per channel and resource version, read by member name
// (JSON numbers for enumerations; missing members keep their defaults; a member of the wrong JSON type makes the
// read fail with Platform::JsonException), and the per-archive operations the check, download and unpack steps
// use. An entry whose Type is None or whose TargetVersion is empty is no entry (HasEntry); a missing or null
// entry object reads as such an empty entry.
//
// Members that become parts of file paths are checked when a document is read (FromJson): versions must be
// tokens (1 to 64 of letters, digits, ".", "_", "-"; not "." or ".."), MD5s 32 hexadecimal digits, archive
// extensions "." and up to 16 letters or digits. A failing member is a HotfixException of type InitError naming
// it. Save paths are formed under the writable root through VirtualPath::Resolve whatever the source.
//
//     HFControlData data = HFControlData::FromJson(body);
//     if (HFPatchConfigData::HasEntry(data.PatchConfigData)) { ... data.PatchConfigData.GetNeedDownloadSize() ... }
//
// Threads: values; the lazily built archive list of an entry is for the main thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/hotfix/HotfixFwd.h"
#include "framework/hotfix/error/HotfixEnums.h"
#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Hotfix {

struct AppID2AppStoreUrl {
    std::string appId;
    std::string url;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(AppID2AppStoreUrl, appId),
                               PLATFORM_JSON_FIELD(AppID2AppStoreUrl, url));
    }
};

// One archive.
struct HotfixPatchFileInfo {
    std::string PackageName;
    std::int64_t PatchSize = 0;
    std::int64_t PatchContentSize = 0;
    std::string PatchMd5;
    std::string PatchPath; // relative to a server address

    HotfixPatchFileInfo() = default;
    HotfixPatchFileInfo(std::string packageName, std::int64_t patchSize, std::int64_t patchContentSize,
                        std::string patchMd5, std::string patchPath)
        : PackageName(std::move(packageName)), PatchSize(patchSize), PatchContentSize(patchContentSize),
          PatchMd5(std::move(patchMd5)), PatchPath(std::move(patchPath)) {}

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(HotfixPatchFileInfo, PackageName), PLATFORM_JSON_FIELD(HotfixPatchFileInfo, PatchSize),
            PLATFORM_JSON_FIELD(HotfixPatchFileInfo, PatchContentSize),
            PLATFORM_JSON_FIELD(HotfixPatchFileInfo, PatchMd5), PLATFORM_JSON_FIELD(HotfixPatchFileInfo, PatchPath));
    }
};

// One archive of one entry, with the entry's versions.
class HFPackagePatchInfo {
public:
    HFPackagePatchInfo(HotfixPatchFileInfo patchFileInfo, std::string sourceVersion, std::string targetVersion)
        : patchFileInfo(std::move(patchFileInfo)), m_sourceVersion(std::move(sourceVersion)),
          m_targetVersion(std::move(targetVersion)) {}

    const std::string& PackageName() const { return patchFileInfo.PackageName; }
    const std::string& SourceVersion() const { return m_sourceVersion; }
    const std::string& TargetVersion() const { return m_targetVersion; }
    const std::string& GetPatchMd5() const { return patchFileInfo.PatchMd5; }
    const std::string& GetPatchPath() const { return patchFileInfo.PatchPath; }
    std::int64_t GetPatchSize() const { return patchFileInfo.PatchSize; }
    std::int64_t GetPatchContentSize() const { return patchFileInfo.PatchContentSize; }

    // Real path of DownloadTemp/<source>/<target>_<md5><extension of PatchPath> in the writable package.
    // Raises VirtualPathRefused when the parts do not form a path inside it.
    std::string GetPatchSavePath() const;
    // 0 when the saved file is complete (its length equals PatchSize); else the download service's count of the
    // bytes still missing (HttpBridge::CalcRealDownloadSize).
    std::int64_t GetNeedDownloadSize() const;
    // Each server address joined with PatchPath (UriUtil::CombineUri).
    std::vector<std::string> GetUrls(const std::vector<std::string>& serverUrls) const;
    // Deletes the folder that holds the save path, with its content, when it exists. Refuses (raises) any
    // folder that is not directly inside the download folder.
    void DeletPatchFile() const;

    HotfixPatchFileInfo patchFileInfo;

private:
    std::string m_sourceVersion;
    std::string m_targetVersion;
};

// One entry of a document.
class HFPatchConfigData {
public:
    HotFixType Type = HotFixType::None;
    std::string SourceVersion;
    std::string TargetVersion;
    std::string OpenTime;
    std::string AppStoreUrl;
    std::string SubChannelAppStoreUrl; // JSON array text of AppID2AppStoreUrl
    std::string PatchMd5;
    std::string PatchPath;
    std::int64_t PatchSize = 0;
    std::int64_t PatchContentSize = 0;
    std::string FpPatchMd5;
    std::string FpPatchPath;
    std::int64_t FpPatchSize = 0;
    std::int64_t FpPatchContentSize = 0;
    HotfixPatchCompressType PatchCompressType = HotfixPatchCompressType::Zip;
    std::vector<HotfixPatchFileInfo> OptionalPatchInfos;

    static constexpr const char* kGetAppStoreUrlFail = "[HotFix] GetAppStoreUrl Fail:";

    // True for an entry that is there: Type not None and TargetVersion not empty.
    static bool HasEntry(const HFPatchConfigData& entry);

    // The archives: only the first-package archive while no update run has finished (HasLaunchedGame false) and
    // it is given (size at least 1, path not empty); otherwise the full archive and the optional ones whose
    // package is present. Built on first use and kept.
    const std::vector<HFPackagePatchInfo>& AllPackagePatchInfos() const;
    std::int64_t GetPatchSize() const;
    std::int64_t GetPatchContentSize() const;
    std::int64_t GetNeedDownloadSize() const;
    // Real path of UnzipTempFolder in the writable package.
    std::string GetPatchUnzipPath() const;
    void DeletPatchFile() const;
    // The store address for an app id from SubChannelAppStoreUrl, else AppStoreUrl.
    std::string GetAppStoreUrl(const std::string& appid) const;

    static constexpr auto Fields() {
        using T = HFPatchConfigData;
        return std::make_tuple(PLATFORM_JSON_FIELD(T, Type), PLATFORM_JSON_FIELD(T, SourceVersion),
                               PLATFORM_JSON_FIELD(T, TargetVersion), PLATFORM_JSON_FIELD(T, OpenTime),
                               PLATFORM_JSON_FIELD(T, AppStoreUrl), PLATFORM_JSON_FIELD(T, SubChannelAppStoreUrl),
                               PLATFORM_JSON_FIELD(T, PatchMd5), PLATFORM_JSON_FIELD(T, PatchPath),
                               PLATFORM_JSON_FIELD(T, PatchSize), PLATFORM_JSON_FIELD(T, PatchContentSize),
                               PLATFORM_JSON_FIELD(T, FpPatchMd5), PLATFORM_JSON_FIELD(T, FpPatchPath),
                               PLATFORM_JSON_FIELD(T, FpPatchSize), PLATFORM_JSON_FIELD(T, FpPatchContentSize),
                               PLATFORM_JSON_FIELD(T, PatchCompressType), PLATFORM_JSON_FIELD(T, OptionalPatchInfos));
    }

private:
    template <class Size> std::int64_t SumOverArchives(Size size) const;

    mutable std::optional<std::vector<HFPackagePatchInfo>> allPackagePatchInfos;
};

struct HFTestingData {
    std::vector<std::string> IDFAList;
    HFPatchConfigData PatchConfigData;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(HFTestingData, IDFAList),
                               PLATFORM_JSON_FIELD(HFTestingData, PatchConfigData));
    }
};

struct HFControlData {
    std::string Channel;
    std::string Version;
    HFPatchConfigData PatchConfigData;
    HFPatchConfigData AppRecommendPatchConfigData;
    HFTestingData TestingData;

    // "HFControlData member " + member path + " refused: \"" + value + "\"".
    static constexpr const char* kMemberRefused = "HFControlData member {0} refused: \"{1}\"";

    // Reads a document and checks its path members. Raises Platform::JsonException for malformed JSON or a member
    // of the wrong type, HotfixException (InitError) for a refused member.
    static HFControlData FromJson(std::string_view json);

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(HFControlData, Channel), PLATFORM_JSON_FIELD(HFControlData, Version),
                               PLATFORM_JSON_FIELD(HFControlData, PatchConfigData),
                               PLATFORM_JSON_FIELD(HFControlData, AppRecommendPatchConfigData),
                               PLATFORM_JSON_FIELD(HFControlData, TestingData));
    }
};

// The path-member rules of FromJson.
bool IsVersionToken(std::string_view text);
bool IsMd5Text(std::string_view text);
// The extension of a path's last part with its dot ("" when it has none), as the save path takes it.
std::string ExtensionOf(std::string_view path);
bool IsArchiveExtension(std::string_view extension);

} // namespace Vorex::Framework::Hotfix
