// framework/core/prefs/VorexPlayerPrefsKeyDefine.h
//
// The closed set of stored-preference keys the framework may use. The stored strings are persistent data:
// installed copies hold their values under exactly these keys. Adding an entry to kAll declares a new key.
#pragma once
#include <array>

namespace Vorex::Core {

struct VorexPlayerPrefsKeyDefine {
    static constexpr const char* CLEAR_OUTPACKAGE_FLAG = "vorex_ClearOutPackageFiles";
    static constexpr const char* PRE_BUILD_GUID = "vorex_prebuildGUID";
    static constexpr const char* COPY_FILE_ON_FIRST_LAUNCH_FLAG = "vorex_CopyFileFromInner2Outer";
    static constexpr const char* SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY =
        "Vorex_Asset_AllowCarrierDataNetworkDownloading";
    static constexpr const char* SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY =
        "Vorex_Asset_AllowBackgroundDownloading";
    static constexpr const char* SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY = "Vorex_Asset_AutoRetryDownloading";
    static constexpr const char* HOTFIX_LOCAL_RES_VERSION_DATA_KEY = "VorexHotfixResVersionDataKey";
    static constexpr const char* VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY = "VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY";
    static constexpr const char* FORCE_NOT_ENCODE_VERSION_FILE = "FORCE_NOT_ENCODE_VERSION_FILE";
    static constexpr const char* VOREX_FIRST_PACKAGE_HOTFIX_OCCURRED = "VOREX_FIRST_PACKAGE_HOTFIX_OCCURRED";

    // Every declared key; the preference door accepts exactly these.
    static constexpr std::array kAll = {
        CLEAR_OUTPACKAGE_FLAG,
        PRE_BUILD_GUID,
        COPY_FILE_ON_FIRST_LAUNCH_FLAG,
        SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY,
        SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY,
        SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY,
        HOTFIX_LOCAL_RES_VERSION_DATA_KEY,
        VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY,
        FORCE_NOT_ENCODE_VERSION_FILE,
        VOREX_FIRST_PACKAGE_HOTFIX_OCCURRED,
    };
};

} // namespace Vorex::Core
