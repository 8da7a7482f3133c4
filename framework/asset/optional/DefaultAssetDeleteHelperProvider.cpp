/*
 * Answers what a clean-up of optional content has to know, such as which tags exist, which files a
 * tag has, where a file lies and which tags share it, and carries out the steps of that clean-up.
 * Most calls forward to AssetManager, InnerPackage or the file system. One lazily made instance
 * serves callers and remembers the tags of each file asked for. Failed lookups of tag data log an
 * error and return nullopt, which callers must tell apart from an empty list.
 */
#include "framework/asset/optional/DefaultAssetDeleteHelperProvider.h"

#include <algorithm>
#include <filesystem>

#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/subpackage/container/SubPackageOptionalTagInfoContainer.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset {

namespace {
// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files; the unique_ptr lets ResetForTests empty it.
std::unique_ptr<DefaultAssetDeleteHelperProvider>& Slot() {
    static std::unique_ptr<DefaultAssetDeleteHelperProvider> instance;
    return instance;
}
void Error(const std::string& message) {
    Platform::Log::Error(DefaultAssetDeleteHelperProvider::kErrorPrefix + message);
}
} // namespace

DefaultAssetDeleteHelperProvider& DefaultAssetDeleteHelperProvider::Instance() {
    auto& slot = Slot();
    if (!slot)
        slot = std::make_unique<DefaultAssetDeleteHelperProvider>();
    return *slot;
}

void DefaultAssetDeleteHelperProvider::ResetForTests() {
    // The next Instance() builds a provider with an empty tag cache; references taken before this
    // call must not be used again.
    Slot().reset();
}

bool DefaultAssetDeleteHelperProvider::EnableAccessTimeCheck() {
    auto setting = AssetManagerSetting::LoadSetting();
    // A missing setting or loader section counts as a disabled check.
    return setting && setting->bundleLoaderSetting && setting->bundleLoaderSetting->enableBundleAccessTimeCheck;
}

std::optional<std::vector<std::string>> DefaultAssetDeleteHelperProvider::GetAllOptionalTags() {
    return AssetManager::GetAllOptionalPackageTags();
}

OptionalTagState DefaultAssetDeleteHelperProvider::GetOptionalTagState(const std::string& tag) {
    // The plain cast requires OptionalTagState to keep the numbers AssetManager uses;
    // ChangeTagState casts the other way.
    return static_cast<OptionalTagState>(AssetManager::GetOptionalPackageTagState(tag));
}

std::optional<ResFileList> DefaultAssetDeleteHelperProvider::GetResFilesInTag(const std::string& tag) {
    const auto all = GetAllOptionalTags();
    // An absent tag list is treated like an unknown tag, so the tag data is requested only for a
    // listed tag.
    if (!all || std::find(all->begin(), all->end(), tag) == all->end()) {
        Error(kNotOptionalBegin + tag + kNotOptionalEnd);
        return std::nullopt;
    }
    auto info = AssetManager::GetOptionalTagInfoData(tag);
    if (!info) {
        Error(kTagInfoNullBegin + tag + kTagInfoNullEnd);
        return std::nullopt;
    }
    return info->ResFileList;
}

bool DefaultAssetDeleteHelperProvider::IsInInner(const Subpackage::SubPackageResFileInfo& resFileInfo) {
    // Bundles are looked up by their relative bundle path, other files by ResName as it stands.
    if (resFileInfo.IsBundle())
        return Core::FileSystem::InnerPackage::ExistsFile(AssetBundleUtils::GetRelativeBundlePath(resFileInfo.ResName));
    return Core::FileSystem::InnerPackage::ExistsFile(resFileInfo.ResName);
}

bool DefaultAssetDeleteHelperProvider::IsInCache(const Subpackage::SubPackageResFileInfo& resFile) {
    // Only bundles can be in the cache; for other files the lookup is skipped.
    return resFile.IsBundle() && AssetManager::IsBundleInCache(resFile.ResName);
}

void DefaultAssetDeleteHelperProvider::DisposeTagData(const std::string& tag) {
    AssetManager::DisposeTagData(tag);
}

void DefaultAssetDeleteHelperProvider::ChangeTagState(const std::string& tag, OptionalTagState tagState) {
    AssetManager::ChangeOptionalPackageTagState(tag, static_cast<std::int32_t>(tagState));
}

std::optional<std::vector<std::string>> DefaultAssetDeleteHelperProvider::GetResFileTags(const std::string& resFile) {
    // A stored nullopt is a valid answer too: the file was looked up before and has no tags.
    if (auto it = _resFile2Tags.find(resFile); it != _resFile2Tags.end())
        return it->second;
    const auto dic = AssetManager::GetOptionalResFile2TagsDic();
    // This failure is not stored, so a later call tries the dictionary again.
    if (!dic) {
        Error(kResFileTagsNullBegin + resFile + kTagInfoNullEnd);
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> tags;
    if (auto it = dic->find(resFile); it != dic->end())
        tags = it->second;
    // Stored whether or not tags were found, which saves the next call for this file from fetching
    // the dictionary.
    _resFile2Tags[resFile] = tags;
    return tags;
}

void DefaultAssetDeleteHelperProvider::DownloadSubpackageBundles(SubpackageProgressCallback OnProgress,
                                                                 const std::vector<std::string>& tags) {
    AssetManager::DownloadSubpackageBundles(std::move(OnProgress), tags);
}

void DefaultAssetDeleteHelperProvider::Delete(const std::string& filePath) {
    std::error_code ec;
    // A file that is missing, or vanishes between the two calls, is no error: remove then returns
    // false with `ec` clear. Only a remove that fails with an error code throws.
    if (std::filesystem::exists(filePath, ec) && !std::filesystem::remove(filePath, ec) && ec)
        throw std::filesystem::filesystem_error("delete failed", filePath, ec);
}

void DefaultAssetDeleteHelperProvider::StartRoutine(Platform::Routine enumerator) {
    // The routine runs on the VorexCore instance, not on this provider.
    Platform::StartRoutine(Core::VorexCore::InstancePtr(), std::move(enumerator));
}

std::string DefaultAssetDeleteHelperProvider::GetSavePath(Subpackage::SubPackageResFileInfo& info) {
    return info.SavePath();
}

} // namespace Vorex::Framework::Asset
