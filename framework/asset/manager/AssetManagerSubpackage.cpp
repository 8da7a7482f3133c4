// The subpackage calls of the asset manager: each goes through the guard, then to the subpackage loader.
#include <string>
#include <utility>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/loader/IResourceLoader.h"
#include "framework/asset/loader/ISubPackageLoader.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/detail/AssetManagerState.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"

namespace Vorex::Framework::Asset {
namespace {

// The loader answer of `call`, or `fallback` when the guard fails (warning logged) or there is no loader.
template <class R, class Call> R Forward(R fallback, Call&& call) {
    // The guard runs before the loader is looked up, so with subpackages off a loader left in the
    // shared state is not reached and the caller gets the fallback plus one warning.
    if (!AssetManager::IsUseSubpackage()) {
        AssetsLogger::LogWarning({AssetManager::kSubPackageNotOpen});
        return fallback;
    }
    // Held for the call: the loader may start an Init that replaces it.
    const std::shared_ptr<ISubPackageLoader> loader = detail::State().subpackageLoader;
    // A missing loader returns the fallback without a log line, unlike the guard above. That is
    // the case in resources mode when no earlier Init left a subpackage loader.
    if (!loader)
        return fallback;
    // The answer is converted to R, and R is deduced from the fallback alone. The fallback's type
    // must therefore be able to hold whatever the loader method returns.
    return call(*loader);
}

// Overload for loader calls without a result. The value version needs something to return, so the
// call is wrapped in a lambda that returns 0, and that 0 is dropped here. The number of arguments
// picks the overload.
template <class Call> void Forward(Call&& call) {
    Forward(0, [&](ISubPackageLoader& loader) {
        call(loader);
        return 0;
    });
}

} // namespace

// Passes -1 in both the count and the speed slot and false in the flag slot where the background
// variant passes true. The callback is moved inside a lambda that runs at most once. If the guard
// fails or there is no loader, it is dropped without being called.
void AssetManager::DownloadSubpackageBundles(SubpackageProgressCallback progressCb, const Tags& tags) {
    Forward([&](ISubPackageLoader& l) { l.DownloadSubpackage(-1, std::move(progressCb), -1, false, tags); });
}

// Same request as the overload above with the caller's count in the first slot. The value is
// passed on as given, with no range check here.
void AssetManager::DownloadSubpackageBundles(std::int32_t maxDownloadingCount, SubpackageProgressCallback progressCb,
                                             const Tags& tags) {
    Forward([&](ISubPackageLoader& l) {
        l.DownloadSubpackage(maxDownloadingCount, std::move(progressCb), -1, false, tags);
    });
}

// Background variant: the count is fixed at 1, the flag is true and the caller's speed limit
// replaces the -1 of the foreground calls.
void AssetManager::DownloadSubpackageInBackground(double limitSpeed, SubpackageProgressCallback progressCb,
                                                  const Tags& tags) {
    Forward([&](ISubPackageLoader& l) { l.DownloadSubpackage(1, std::move(progressCb), limitSpeed, true, tags); });
}

// The three append calls mirror the three download calls slot for slot, so a change to the
// defaults of one group (-1, -1, false or 1, limit, true) needs the same change in the other.
void AssetManager::AppendDownloadTags(SubpackageProgressCallback progressCb, const Tags& tags) {
    Forward([&](ISubPackageLoader& l) { l.AppendDownloadTags(-1, std::move(progressCb), -1, false, tags); });
}

void AssetManager::AppendDownloadTags(std::int32_t maxDownloadingCount, SubpackageProgressCallback progressCb,
                                      const Tags& tags) {
    Forward([&](ISubPackageLoader& l) {
        l.AppendDownloadTags(maxDownloadingCount, std::move(progressCb), -1, false, tags);
    });
}

// As in the background download, the count is 1 and the flag true. Only the loader method differs.
void AssetManager::AppendDownloadTagsInBackground(double limitSpeed, SubpackageProgressCallback progressCb,
                                                  const Tags& tags) {
    Forward([&](ISubPackageLoader& l) { l.AppendDownloadTags(1, std::move(progressCb), limitSpeed, true, tags); });
}

// Does not go through Forward because subpackages being off is a normal answer here: it returns
// true without the warning, so the check can be polled without filling the log.
bool AssetManager::IsRequiredSubpackageReady() {
    if (!IsUseSubpackage())
        return true;
    // Copied like in Forward, so the loader outlives the call. The empty optional asks about no
    // particular tag, and a missing loader counts as ready.
    const auto loader = detail::State().subpackageLoader;
    return loader ? loader->IsSubpackageReady(std::nullopt) : true;
}

// Falls back to true: when nothing can be asked, content counts as present. An empty tag puts the
// same question to the loader as IsRequiredSubpackageReady, but this call warns when subpackages
// are off.
bool AssetManager::IsSubpackageReady(const std::optional<std::string>& tag) {
    return Forward(true, [&](ISubPackageLoader& l) { return l.IsSubpackageReady(tag); });
}

// The order of the checks decides the answer for an empty list. With subpackages off it is true,
// like for any other list; with them on it is false, even when there is no loader.
bool AssetManager::IsSubpackageReady(const Tags& tags) {
    if (!IsUseSubpackage()) {
        AssetsLogger::LogWarning({kSubPackageNotOpen});
        return true;
    }
    // Without this check the loop below would run zero times and report an empty list as ready.
    if (tags.empty())
        return false;
    // One copy serves the whole loop, so all tags are asked of the same loader even if an Init
    // replaces the shared one meanwhile.
    const auto loader = detail::State().subpackageLoader;
    if (!loader)
        return true;
    // Stops at the first tag that is not ready. For tags A, B, C with only B missing, A and B are
    // asked, C is not, and the result is false.
    for (const std::string& tag : tags)
        if (!loader->IsSubpackageReady(tag))
            return false;
    return true;
}

void AssetManager::PauseDownloading() {
    Forward([](ISubPackageLoader& l) { l.PauseDownloading(); });
}

// The value goes straight to the loader and is not kept in this layer, so a call made while
// subpackages are off has no later effect.
void AssetManager::SetLimitSpeed(double limitSpeed) {
    Forward([&](ISubPackageLoader& l) { l.SetLimitSpeed(limitSpeed); });
}

void AssetManager::SetCarrierDataNetworkDownloading(bool isAllowed) {
    Forward([&](ISubPackageLoader& l) { l.SetCarrierDataNetworkDownloading(isAllowed); });
}

void AssetManager::SetAllowDownloadInBackground(bool isAllowed) {
    Forward([&](ISubPackageLoader& l) { l.SetAllowDownloadInBackground(isAllowed); });
}

// The false fallback cannot be told apart from a loader that answers false. The same holds for the
// two getters that follow.
bool AssetManager::GetCarrierDataNetworkDownloadingAllowed() {
    return Forward(false, [](ISubPackageLoader& l) { return l.GetCarrierDataNetworkDownloadingAllowed(); });
}

bool AssetManager::IsBackgroundDownloadAllowed() {
    return Forward(false, [](ISubPackageLoader& l) { return l.IsBackgroundDownloadAllowed(); });
}

bool AssetManager::GetIsAutoRetryDownloading() {
    return Forward(false, [](ISubPackageLoader& l) { return l.GetIsAutoRetryDownloading(); });
}

// The string is handed over whole. Any splitting into single addresses is up to the loader, while
// the other overload passes a ready list.
void AssetManager::SetCdnUrl(const std::string& urlsStr) {
    Forward([&](ISubPackageLoader& l) { l.SetCdnUrl(urlsStr); });
}

void AssetManager::SetCdnUrl(const std::vector<std::string>& urls) {
    Forward([&](ISubPackageLoader& l) { l.SetCdnUrl(urls); });
}

void AssetManager::SetSucNotificationStr(const std::string& text) {
    Forward([&](ISubPackageLoader& l) { l.SetSucNotificationStr(text); });
}

void AssetManager::SetFailNotificationStr(const std::string& text) {
    Forward([&](ISubPackageLoader& l) { l.SetFailNotificationStr(text); });
}

void AssetManager::SetKeepAliveNotificationStr(const std::string& text) {
    Forward([&](ISubPackageLoader& l) { l.SetKeepAliveNotificationStr(text); });
}

void AssetManager::SetShowBackgroundDownloadProgress(bool show, const std::string& downloadingNotificationStr,
                                                     const std::string& carrierDataNetworkNotificationStr,
                                                     bool appendDownloadSpeed) {
    Forward([&](ISubPackageLoader& l) {
        l.SetShowBackgroundDownloadProgress(show, downloadingNotificationStr, carrierDataNetworkNotificationStr,
                                            appendDownloadSpeed);
    });
}

void AssetManager::SetKeepAliveMusicVolum(float volume) {
    Forward([&](ISubPackageLoader& l) { l.SetKeepAliveMusicVolum(volume); });
}

void AssetManager::SetCustomKeepAliveMusicClips(const std::string& clips) {
    Forward([&](ISubPackageLoader& l) { l.SetCustomKeepAliveMusicClips(clips); });
}

void AssetManager::SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                            std::int32_t g, std::int32_t b) {
    Forward([&](ISubPackageLoader& l) { l.SetNotificationSmallIcon(name, type, r, g, b); });
}

void AssetManager::SetNetworkStatusObseverUrls(const std::string& urls) {
    Forward([&](ISubPackageLoader& l) { l.SetNetworkStatusObseverUrls(urls); });
}

// Written out instead of using Forward because the caller must hear an answer when the guard
// fails, and Forward would drop the callback uncalled.
void AssetManager::TryCheckNotificationPermission(std::function<void(bool)> callback) {
    if (!IsUseSubpackage()) {
        AssetsLogger::LogWarning({kSubPackageNotOpen});
        // Runs synchronously, before this method returns, so the caller must be ready for the
        // answer inside its own call. An empty std::function would throw when called, hence the
        // test.
        if (callback)
            callback(false);
        return;
    }
    // The pointer declared in the condition is a copy and holds the loader until the call returns.
    if (const auto loader = detail::State().subpackageLoader)
        loader->TryCheckNotificationPermission(std::move(callback));
}

void AssetManager::JumpNotificationPermissionSetting() {
    Forward([](ISubPackageLoader& l) { l.JumpNotificationPermissionSetting(); });
}

// An empty optional means that the guard failed or there is no loader, which keeps that case apart
// from a map without entries. The fallback spells out the optional type so that R matches the
// method's result.
std::optional<std::unordered_map<std::string, double>> AssetManager::GetTag2SizeDic(bool includeOptional) {
    return Forward(std::optional<ISubPackageLoader::TagSizes>(),
                   [&](ISubPackageLoader& l) { return l.GetTag2SizeDic(includeOptional); });
}

// Both outputs are cleared before the guard, so a caller that passes uninitialised variables reads
// 0 and 0 when no loader is reached.
void AssetManager::GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional) {
    totalSize = 0;
    completeSize = 0;
    Forward([&](ISubPackageLoader& l) { l.GetSubPackageSize(totalSize, completeSize, includeOptional); });
}

// Answers true when no loader can be asked, so a caller that tests disk space before a download is
// not stopped by this check.
bool AssetManager::IsHardDiskEnough(const Tags& tags) {
    return Forward(true, [&](ISubPackageLoader& l) { return l.IsHardDiskEnough(tags); });
}

// The fallback must be 0.0 and not 0. R is deduced from it, so an int fallback would cut a loader
// answer of 1.5 down to 1. The same applies to the two size calls below.
double AssetManager::CalcUnCompleteChunkSizeForTag(const std::string& tag) {
    return Forward(0.0, [&](ISubPackageLoader& l) { return l.CalcUnCompleteChunkSizeForTag(tag); });
}

double AssetManager::GetSizeToDownloadOfTag(const std::string& tag) {
    return Forward(0.0, [&](ISubPackageLoader& l) { return l.GetSizeToDownloadOfTag(tag); });
}

double AssetManager::GetTagSize(const std::string& tag) {
    return Forward(0.0, [&](ISubPackageLoader& l) { return l.GetTagSize(tag); });
}

// The callback is called by the loader or not at all: a failed guard only logs the warning, unlike
// TryCheckNotificationPermission, which reports false.
void AssetManager::CheckRemoteFileStatus(std::function<void(ChunkListStatus)> remote) {
    Forward([&](ISubPackageLoader& l) { l.CheckRemoteFileStatus(std::move(remote)); });
}

// The observer is moved into the loader that is current at the time of the call, and this method
// keeps no copy to register with a later one. The remote-load and tag-status observers below work
// the same way.
void AssetManager::SetAssetLoadExceptionObserver(std::function<void(AssetLoadErrorType, const std::string&)> observer) {
    Forward([&](ISubPackageLoader& l) { l.SetAssetLoadExceptionObserver(std::move(observer)); });
}

void AssetManager::SetAssetRemoteLoadObserver(
    std::function<void(bool, const std::string&, const std::string&, std::int32_t, float, const std::string&)>
        observer) {
    Forward([&](ISubPackageLoader& l) { l.SetAssetRemoteLoadObserver(std::move(observer)); });
}

void AssetManager::SetSubPackageTagStatusObserver(std::function<void(const std::string&, bool)> observer) {
    Forward([&](ISubPackageLoader& l) { l.SetTagStatusObserver(std::move(observer)); });
}

// The percent is forwarded unchecked, so any limit on its range is the loader's business.
void AssetManager::AddPercentNotification(const std::string& tag, std::int32_t percent,
                                          const std::string& notificationStr) {
    Forward([&](ISubPackageLoader& l) { l.AddPercentNotification(tag, percent, notificationStr); });
}

void AssetManager::ClearPercentNotification(const std::string& tag) {
    Forward([&](ISubPackageLoader& l) { l.ClearPercentNotification(tag); });
}

// Clears without naming a tag. It is a separate loader overload, not a call with an empty tag.
void AssetManager::ClearPercentNotification() {
    Forward([](ISubPackageLoader& l) { l.ClearPercentNotification(); });
}

void AssetManager::SetIsAutoRetryDownloading(bool value) {
    Forward([&](ISubPackageLoader& l) { l.SetIsAutoRetryDownloading(value); });
}

// Forwards only the start of the batch. This layer does not track whether one is open, so pairing
// it with EndBatchRemoteLoading is left to the caller.
void AssetManager::BeginBatchRemoteLoading(float timeout) {
    Forward([&](ISubPackageLoader& l) { l.BeginBatchRemoteLoading(timeout); });
}

void AssetManager::EndBatchRemoteLoading() {
    Forward([](ISubPackageLoader& l) { l.EndBatchRemoteLoading(); });
}

void AssetManager::CancelDownloadOptionalPackageTag(const std::string& tag) {
    Forward([&](ISubPackageLoader& l) { l.CancelDownloadOptionalTag(tag); });
}

void AssetManager::ChangeOptionalPackageTagState(const std::string& tag, std::int32_t type) {
    Forward([&](ISubPackageLoader& l) { l.ChangeOptionalTagState(tag, type); });
}

// The fallback is written as std::int32_t so that R is exactly the return type and does not depend
// on what int is on a platform.
std::int32_t AssetManager::GetOptionalPackageTagState(const std::string& tag) {
    return Forward(std::int32_t{0}, [&](ISubPackageLoader& l) { return l.GetOptionalTagState(tag); });
}

// An empty optional means nobody could be asked; a list without entries is an answer from the
// loader.
std::optional<std::vector<std::string>> AssetManager::GetAllOptionalPackageTags() {
    return Forward(std::optional<std::vector<std::string>>(),
                   [](ISubPackageLoader& l) { return l.GetAllOptionalTags(); });
}

std::optional<std::unordered_map<std::string, std::vector<std::string>>> AssetManager::GetOptionalResFile2TagsDic() {
    return Forward(std::optional<ISubPackageLoader::ResFileTags>(),
                   [](ISubPackageLoader& l) { return l.GetOptionalResFile2TagsDic(); });
}

std::shared_ptr<Subpackage::OptionalTagInfo> AssetManager::GetOptionalTagInfoData(const std::string& tag) {
    // The contract's type is the optional-tag record, so no other kind of object can come back.
    return Forward(std::shared_ptr<Subpackage::OptionalTagInfo>(),
                   [&](ISubPackageLoader& l) { return l.GetOptionalTagInfoData(tag); });
}

void AssetManager::DisposeTagData(const std::string& tag) {
    Forward([&](ISubPackageLoader& l) { l.DisposeTagData(tag); });
}

// Asks the general loader and not the subpackage one, and skips the guard. It therefore works with
// subpackages off, logs nothing, and answers false while no loader exists.
bool AssetManager::IsBundleInCache(const std::string& abName) {
    const auto& loader = detail::State().loader;
    return loader && loader->IsBundleInCache(abName);
}

void AssetManager::SetAutoCompleteRequiredTags(bool value) {
    Forward([&](ISubPackageLoader& l) { l.SetAutoCompleteRequiredTags(value); });
}

void AssetManager::SetUrgentResDownloadObserver(
    std::function<void(bool, const std::string&, bool, std::int32_t, float, const std::string&)> observer) {
    Forward([&](ISubPackageLoader& l) { l.SetUrgentResDownloadObserver(std::move(observer)); });
}

// The callback is moved on only when a loader is reached. When the guard fails, the task is not
// queued and the callback is not called.
void AssetManager::AddUrgentResDownloadTask(
    const std::string& res, std::function<void(const std::string&, Core::Service::Http::ErrorType)> callback) {
    Forward([&](ISubPackageLoader& l) { l.AddUrgentResDownloadTask(res, std::move(callback)); });
}

void AssetManager::ResumePreDownload() {
    Forward([](ISubPackageLoader& l) { l.ResumePreDownload(); });
}

void AssetManager::CancelPreDownload() {
    Forward([](ISubPackageLoader& l) { l.CancelPreDownload(); });
}

std::optional<std::vector<std::string>> AssetManager::GetAssetTag(const std::string& assetPath) {
    return Forward(std::optional<std::vector<std::string>>(),
                   [&](ISubPackageLoader& l) { return l.GetAssetTag(assetPath); });
}

// Passing false skips the guard, so the value can be read while subpackages are off. No loader is
// involved in either case: the value comes from the catalogue file.
std::string AssetManager::GetChunkListMD5(bool checkIsUseSubpakkage) {
    if (checkIsUseSubpakkage && !IsUseSubpackage()) {
        AssetsLogger::LogWarning({kSubPackageNotOpen});
        return {};
    }
    // Read from its file on each call: this layer caches no catalogue.
    const auto catalogue = Subpackage::SubPackageBundleInfoContainer::LoadSubPackageInfo("");
    // A catalogue that cannot be loaded and one without a chunk list name both give an empty
    // string, the same result as a failed guard.
    if (!catalogue || !catalogue->ChunkListName)
        return {};
    const std::string& name = *catalogue->ChunkListName;
    // Keeps what stands before the first underscore: "ab12_7.bin" gives "ab12". Without an
    // underscore, find returns npos and substr then yields the whole name.
    return name.substr(0, name.find('_'));
}

} // namespace Vorex::Framework::Asset
