/*
 * Keeps three download choices in step between the stored preferences, which outlive a run, and
 * the live bundle settings in the asset manager's record. Init fixes the format version and then
 * copies stored choices over the fields; the static setters work the other way, writing the
 * preference, then the live field, then flushing. The static readers go to the preferences, so
 * they can answer before a settings record exists.
 */
#include "framework/asset/manager/AssetBundleLoaderSetting.h"

#include <algorithm>

#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"

namespace Vorex::Framework::Asset {
namespace {

using Core::VorexPlayerPrefs;
using Keys = Core::VorexPlayerPrefsKeyDefine;

// The default makes a missing key read as 0, which is not 1, so an absent choice counts as not
// allowed. A caller that must tell "never stored" from "stored as 0" has to test HasKey first.
bool StoredAllowed(const char* key) {
    return VorexPlayerPrefs::GetInt(key, AssetBundleLoaderSetting::AssetBundleLoaderDontAllowInt) ==
           AssetBundleLoaderSetting::AssetBundleLoaderAllowInt;
}

// Does not flush: each setter calls Save itself once the live field is updated.
void Store(const char* key, bool allowed) {
    VorexPlayerPrefs::SetInt(key, allowed ? AssetBundleLoaderSetting::AssetBundleLoaderAllowInt
                                          : AssetBundleLoaderSetting::AssetBundleLoaderDontAllowInt);
}

// The bundle settings of the asset manager's current record, or null before it has them.
AssetBundleLoaderSetting* Current() {
    // The pointer is owned by the current record, which InitSetting replaces, so use it at once
    // and do not keep it.
    const auto& setting = AssetManager::AssetSetting();
    return setting ? setting->bundleLoaderSetting.get() : nullptr;
}

} // namespace

AssetBundleLoaderSetting::AssetBundleLoaderSetting()
    : enableAssetsDeleteLogContent{"enableAssetsDeleteLog", kAssetsDeleteLogHint},
      enableBundleAccessTimeModifiedContent{"enableBundleAccessTimeCheck", kBundleAccessTimeHint},
      eanbleOptionalPackageHasDuplicateAssetsContent{"enableOptionalPackageHasDuplicateAssets",
                                                     kOptionalPackageDuplicateAssetsHint},
      enableOptionalPackageHasDuplicateChunkDataContent{"enableOptionalPackageHasDuplicateChunkData",
                                                        kOptionalPackageDuplicateChunkDataHint} {}

void AssetBundleLoaderSetting::Init() {
    // Overrides whatever the file held: a record read with version 2 leaves here with 3.
    SubpackageFBVersion = SUBPACKAGE_FB_VERSION;
    LoadPlayerPrefs();
}

void AssetBundleLoaderSetting::LoadPlayerPrefs() {
    // A record edited outside play keeps the file's values.
    if (!Core::VorexCore::IsPlaying())
        return;
    // Without the HasKey test, a first run with nothing stored would turn a true from the file
    // into false.
    if (VorexPlayerPrefs::HasKey(Keys::SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY))
        isCarrierDataNetworkDownloadAllowed =
            StoredAllowed(Keys::SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY);
    // Support is tested before the preference, so a stored 1 cannot switch the field on, and a
    // true from the file is cleared too.
    if (!isSupportBackgroundDownload)
        isBackgroundDownloadAllowed = false;
    else if (VorexPlayerPrefs::HasKey(Keys::SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY))
        isBackgroundDownloadAllowed = StoredAllowed(Keys::SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY);
    if (VorexPlayerPrefs::HasKey(Keys::SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY))
        isAutoRetryDownloading = StoredAllowed(Keys::SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY);
}

void AssetBundleLoaderSetting::RemoveAllInvalidURL() {
    // The remaining entries keep their order: "a", "", "b" becomes "a", "b". An address made only
    // of spaces is not empty and stays.
    std::erase_if(remoteURL, [](const std::string& url) { return url.empty(); });
    std::erase_if(ScenesInBuild, [](const VorexEditorBuildSettingScene& scene) { return scene.Path.empty(); });
}

void AssetBundleLoaderSetting::SetCarrierDataNetworkDownloading(bool isAllowed) {
    Store(Keys::SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY, isAllowed);
    if (auto* current = Current())
        current->isCarrierDataNetworkDownloadAllowed = isAllowed;
    VorexPlayerPrefs::Save();
}

bool AssetBundleLoaderSetting::GetCarrierDataNetworkDownloadingAllowed() {
    return StoredAllowed(Keys::SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY);
}

void AssetBundleLoaderSetting::SetAllowDownloadInBackground(bool isAllowed) {
    // Stored even where the current settings ignore it, so that a later build that supports it sees the choice.
    Store(Keys::SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY, isAllowed);
    // With support off and isAllowed true, the preference becomes 1 while the live field keeps its
    // value.
    if (auto* current = Current(); current && current->isSupportBackgroundDownload)
        current->isBackgroundDownloadAllowed = isAllowed;
    VorexPlayerPrefs::Save();
}

bool AssetBundleLoaderSetting::IsBackgroundDownloadAllowed() {
    // With no current settings the support test is skipped and the stored value decides.
    if (const auto* current = Current(); current && !current->isSupportBackgroundDownload)
        return false;
    return StoredAllowed(Keys::SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY);
}

void AssetBundleLoaderSetting::SetAutoRetryDownloading(bool value) {
    Store(Keys::SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY, value);
    if (auto* current = Current())
        current->isAutoRetryDownloading = value;
    VorexPlayerPrefs::Save();
}

bool AssetBundleLoaderSetting::IsAutoRetryDownloading() {
    return StoredAllowed(Keys::SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY);
}

} // namespace Vorex::Framework::Asset
