/*
 * Passes subpackage calls on to a download service that is looked up once, in the constructor.
 * Whether that lookup gave a service decides how the forwarding methods behave from then on. With
 * one, they hand over their arguments and return its answer; without one, commands do nothing or
 * log a warning, and queries give fixed answers such as ready, zero or none. CheckRemoteFileStatus
 * alone answers the same way in both cases.
 */
#include "framework/asset/editor/EditorSubPackageLoader.h"

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/AssetBundleLoaderSubpackage.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/loader/BundleTags.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"

namespace Vorex::Framework::Asset {

// `levelName` has been moved from by the time the body runs, so the body reads the member `level`.
// Each early return leaves _downloadService null, which puts the loader in its no-service mode for
// good: turning subpackages on later takes a new loader.
EditorSubPackageLoader::EditorSubPackageLoader(std::string levelName) : level(std::move(levelName)) {
    if (!AssetManager::IsUseSubpackage())
        return;
    // Subpackages are in use but this level has no catalogue. That is reported, unlike the case
    // above where they are simply switched off.
    if (!Subpackage::SubPackageBundleInfoContainer::IsExistSubpackageInfo(level)) {
        AssetsLogger::LogWarning({kNoSubpackageInfo});
        return;
    }
    _downloadService = Core::Service::ServiceFactory::GetSubpackageDownloadService();
    // The service is told its level here, before this loader can forward any other call to it. The
    // factory's result is checked because it may be null.
    if (_downloadService)
        _downloadService->SetSubpackageLevel(level);
}

// Without a service only a warning is logged: the progress callback is dropped uncalled, so a
// caller must not wait for it to learn that the download is over.
void EditorSubPackageLoader::DownloadSubpackage(std::int32_t maxDownloadingTask,
                                                SubpackageProgressCallback progressCallback, double limitSpeed,
                                                bool isBWBXMode, const Tags& tags) {
    if (_downloadService)
        _downloadService->DownloadSubpackage(maxDownloadingTask, std::move(progressCallback), limitSpeed, isBWBXMode,
                                             tags);
    else
        AssetsLogger::LogWarning({AssetBundleLoaderSubpackage::kUseSubpackageFalse});
}

// Falls back in the same way as DownloadSubpackage, with the same warning and no callback.
void EditorSubPackageLoader::AppendDownloadTags(std::int32_t maxDownloadingTask,
                                                SubpackageProgressCallback progressCallback, double limitSpeed,
                                                bool isBWBXMode, const Tags& tags) {
    if (_downloadService)
        _downloadService->AppendDownloadTags(maxDownloadingTask, std::move(progressCallback), limitSpeed, isBWBXMode,
                                             tags);
    else
        AssetsLogger::LogWarning({AssetBundleLoaderSubpackage::kUseSubpackageFalse});
}

// Without a service there is no download to pause, so this passes silently, unlike the two calls
// that start one.
void EditorSubPackageLoader::PauseDownloading() {
    if (_downloadService)
        _downloadService->Pause();
}
void EditorSubPackageLoader::SetLimitSpeed(double limitSpeed) {
    if (_downloadService)
        _downloadService->SetLimitSpeed(limitSpeed);
}
// None means there is no service; an empty map would be the service's own answer. Callers can tell
// the two apart.
std::optional<ISubPackageLoader::TagSizes> EditorSubPackageLoader::GetTag2SizeDic(bool includeOptional) {
    if (!_downloadService)
        return std::nullopt;
    return _downloadService->GetTag2SizeDic(includeOptional);
}
// An absent tag is passed to the service as an empty string. Without a service every tag is
// reported ready, so code that waits for content can go on.
bool EditorSubPackageLoader::IsSubpackageReady(const std::optional<std::string>& tag) {
    return _downloadService ? _downloadService->IsSubpackageReady(tag.value_or("")) : true;
}
// Asks the service the same question as GetSizeToDownloadOfTag, so both give the same number for a
// tag.
double EditorSubPackageLoader::CalcUnCompleteChunkSizeForTag(const std::string& tag) {
    return _downloadService ? _downloadService->GetSizeToDownloadOfTag(tag) : 0;
}
double EditorSubPackageLoader::GetSizeToDownloadOfTag(const std::string& tag) {
    return _downloadService ? _downloadService->GetSizeToDownloadOfTag(tag) : 0;
}
// Zero may also mean that no service exists, so it does not prove that the tag is empty.
double EditorSubPackageLoader::GetTagSize(const std::string& tag) {
    return _downloadService ? _downloadService->GetTagSize(tag) : 0;
}
// Both outputs are cleared first, so they are defined even without a service. The result is then 0
// of 0, and a caller working out a percentage has to guard against dividing by zero.
void EditorSubPackageLoader::GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional) {
    totalSize = 0;
    completeSize = 0;
    if (_downloadService)
        _downloadService->GetSubPackageSize(totalSize, completeSize, includeOptional);
}
// The callback runs before this call returns and the service is not asked, so whatever the
// callback uses must be set up beforehand. An empty callback is skipped.
void EditorSubPackageLoader::CheckRemoteFileStatus(RemoteFileStatusCallback remote) {
    if (remote)
        remote(ChunkListStatus::Ready);
}
void EditorSubPackageLoader::SetIsAutoRetryDownloading(bool value) {
    if (_downloadService)
        _downloadService->SetIsAutoRetryDownloading(value);
}
// False without a service, even after SetIsAutoRetryDownloading(true), because the loader keeps no
// copy of the value.
bool EditorSubPackageLoader::GetIsAutoRetryDownloading() {
    return _downloadService && _downloadService->GetIsAutoRetryDownloading();
}
// The loader does not track open batches; matching each begin with an end is up to the caller.
void EditorSubPackageLoader::BeginBatchRemoteLoading(float timeout) {
    if (_downloadService)
        _downloadService->BeginBatchRemoteLoading(timeout);
}
void EditorSubPackageLoader::EndBatchRemoteLoading() {
    if (_downloadService)
        _downloadService->EndBatchRemoteLoading();
}
void EditorSubPackageLoader::CancelDownloadOptionalTag(const std::string& tag) {
    if (_downloadService)
        _downloadService->CancelDownloadOptionalTag(tag);
}
// The number is cast to the service's enum without a range check, so the caller must pass a value
// the enum defines.
void EditorSubPackageLoader::ChangeOptionalTagState(const std::string& tag, std::int32_t type) {
    if (_downloadService)
        _downloadService->ChangeOptionalTagState(tag, static_cast<Core::Service::OptionalTagState>(type));
}
// Returns the enum's number, the same form ChangeOptionalTagState takes. Without a service it is
// 0, which cannot be told apart from a state numbered 0.
std::int32_t EditorSubPackageLoader::GetOptionalTagState(const std::string& tag) {
    return _downloadService ? static_cast<std::int32_t>(_downloadService->GetOptionalTagState(tag)) : 0;
}
std::optional<std::vector<std::string>> EditorSubPackageLoader::GetAllOptionalTags() {
    if (!_downloadService)
        return std::nullopt;
    return _downloadService->GetAllOptionalTags();
}
std::optional<ISubPackageLoader::ResFileTags> EditorSubPackageLoader::GetOptionalResFile2TagsDic() {
    if (!_downloadService)
        return std::nullopt;
    return _downloadService->GetOptionalResFile2TagsDic();
}
// The static cast checks nothing at run time: it relies on the service handing out an object that
// really is an OptionalTagInfo. The result shares ownership with the service's pointer, and a null
// pointer stays null.
std::shared_ptr<Subpackage::OptionalTagInfo> EditorSubPackageLoader::GetOptionalTagInfoData(const std::string& tag) {
    if (!_downloadService)
        return nullptr;
    return std::static_pointer_cast<Subpackage::OptionalTagInfo>(_downloadService->GetOptionalTagInfoData(tag));
}
void EditorSubPackageLoader::DisposeTagData(const std::string& tag) {
    if (_downloadService)
        _downloadService->DisposeTagData(tag);
}
void EditorSubPackageLoader::OnDeleteRedundantFile() {
    if (_downloadService)
        _downloadService->OnDeleteRedundantFile();
}
void EditorSubPackageLoader::SetAutoCompleteRequiredTags(bool value) {
    if (_downloadService)
        _downloadService->SetAutoCompleteRequiredTags(value);
}
// Without a service the request is dropped with no warning, so a caller should not depend on the
// callback alone to continue.
void EditorSubPackageLoader::AddUrgentResDownloadTask(const std::string& resName, UrgentResDownloadCallback callback) {
    if (_downloadService)
        _downloadService->AddUrgentResDownloadTask(resName, std::move(callback));
}
void EditorSubPackageLoader::ResumePreDownload() {
    if (_downloadService)
        _downloadService->ResumePreDownload();
}
void EditorSubPackageLoader::CancelPreDownload() {
    if (_downloadService)
        _downloadService->CancelPreDownload();
}

std::optional<std::vector<std::string>> EditorSubPackageLoader::GetAssetTag(const std::string& assetPath) {
    std::optional<std::string> bundle;
    std::optional<std::string> assetName;
    // The service is tested first, so without one the bundle name is not looked up at all.
    // `bundle` is tested as well as the lookup's result because it is dereferenced below.
    if (!_downloadService || !AssetBundleUtils::TryGetAssetBundleName(assetPath, bundle, assetName) || !bundle)
        return std::nullopt;
    // Tags are looked up by bundle, so assets that share a bundle get the same tags. `assetName`
    // is filled only because the lookup asks for it.
    return BundleTags(*_downloadService, *bundle);
}

} // namespace Vorex::Framework::Asset
