// framework/hotfix/version/HotfixLocalConfig.h
//
// HotfixLocalConfig — the update's local configuration, the built-in "HotfixLocalConfig.json", read and written
// by these exact member names; members the file lacks keep the defaults below. HotfixLocalConfigHelper reads it
// from the shipped package and, for the tools that author it, saves it where the built-in content is a folder.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "framework/hotfix/version/HotfixReleaseFormat.h"
#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Hotfix {

enum class HotfixTestMode : std::int32_t { Default = 0, Testing = 1, OnlyNormal = 2 };

struct HotfixLocalConfig {
    static constexpr std::int32_t HOTFIX_CODE_VERSION = 3;

    std::vector<std::string> serverUrls;
    bool independentControlDataUrl = false;
    std::vector<std::string> controlDataUrls;
    std::string channelId;
    std::string ver; // resource version of a fresh install
    bool openHotfix = false;
    bool autoPreDownload = false;
    bool allowPreDownloadOnCarrierDataNetwork = false;
    std::int32_t preDownloadSpeedLimit = 1024; // KiB per second
    std::int32_t urlRefreshParam = 2;
    HotfixTestMode testMode = HotfixTestMode::Default;
    bool ignoreInit404Error = false;
    bool ignoreEmptyAppStoreUrl = false;
    bool saveOuterPackageVersionInFile = true;
    bool encodeOuterPackageVersion = true;
    std::int32_t codeVersion = HOTFIX_CODE_VERSION;
    bool allowRequestIDFA = false;

    const std::string& Version() const { return ver; }
    // The overriding channel when one is set, else channelId.
    std::string ChannelId() const;
    // Sets the process-wide overriding channel (empty: none).
    static void OverrideChannelId(const std::string& channel);

    static constexpr auto Fields() {
        using T = HotfixLocalConfig;
        return std::make_tuple(
            PLATFORM_JSON_FIELD(T, serverUrls), PLATFORM_JSON_FIELD(T, independentControlDataUrl),
            PLATFORM_JSON_FIELD(T, controlDataUrls), PLATFORM_JSON_FIELD(T, channelId), PLATFORM_JSON_FIELD(T, ver),
            PLATFORM_JSON_FIELD(T, openHotfix), PLATFORM_JSON_FIELD(T, autoPreDownload),
            PLATFORM_JSON_FIELD(T, allowPreDownloadOnCarrierDataNetwork), PLATFORM_JSON_FIELD(T, preDownloadSpeedLimit),
            PLATFORM_JSON_FIELD(T, urlRefreshParam), PLATFORM_JSON_FIELD(T, testMode),
            PLATFORM_JSON_FIELD(T, ignoreInit404Error), PLATFORM_JSON_FIELD(T, ignoreEmptyAppStoreUrl),
            PLATFORM_JSON_FIELD(T, saveOuterPackageVersionInFile), PLATFORM_JSON_FIELD(T, encodeOuterPackageVersion),
            PLATFORM_JSON_FIELD(T, codeVersion), PLATFORM_JSON_FIELD(T, allowRequestIDFA));
    }
};

class HotfixLocalConfigHelper {
public:
    static constexpr const char* kLocalConfigFile = kLocalConfigFileName;
    // Logged, followed by the failure, when the built-in file cannot be read; the defaults are taken then.
    static constexpr const char* kLoadFailed = "load HotfixLocalConfig fail, use default, exception:";
    static constexpr const char* kLocalConfigNull = "_localConfig is null";
    // Logged, followed by the reason, when a save cannot write the file.
    static constexpr const char* kSaveFailed = "save HotfixLocalConfig fail:";
    // The reason when the built-in content lies inside the application's archive, followed by the path.
    static constexpr const char* kInsideArchive = " the built-in folder is inside the application package: ";

    // The built-in setting path of kLocalConfigFile.
    static std::string LocalConfigPath();
    // The built-in file when the shipped package has it, else the defaults; codeVersion is 3 either way.
    static HotfixLocalConfig LoadLocalConfig();
    // Sets codeVersion to 3, then writes `config` as indented JSON over the built-in file's real path
    // (VFileSystem::GetAssetsFolderRealPath of LocalConfigPath), its folder made when missing, replaced
    // atomically: a reader or a crash sees the old file or the new one whole. False with kLocalConfigNull logged
    // for no config; false with kSaveFailed and the reason logged when the write fails (the old file is then
    // whole) or the built-in content is no folder (an installed package's archive), where nothing is written.
    static bool SaveLocalConfig(HotfixLocalConfig* config);
    // An address list the game gives in place of a configured one: the entries between ';' in order, empty ones
    // kept ("a;;b" gives "a", "", "b"; "" gives one empty entry).
    static std::vector<std::string> SplitUrls(const std::string& urls);
};

} // namespace Vorex::Framework::Hotfix
