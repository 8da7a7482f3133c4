/*
 * Turns subpackage requests into calls on an optional download service and keeps the bookkeeping
 * that the service does not do for its callers. Urgent downloads are grouped by resource: the
 * first request starts the download, later ones only add a callback, and the end is handed to the
 * main thread, where the callbacks run and the observer is told. The address functions rewrite the
 * settings' live list in place and then tell the service, while the status check walks that list
 * one address at a time. The remaining calls are forwarded, with a fixed neutral answer when there
 * is no service.
 */
#include "framework/asset/bundle/AssetBundleLoaderSubpackage.h"

#include <algorithm>
#include <exception>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/manager/AssetBundleLoaderSetting.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/base/Exceptions.h"
#include "framework/core/base/TextFormat.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/core/utility/UriUtil.h"
#include "framework/subpackage/VorexAssetException.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset {

namespace {

// Empty pieces are kept, so the result has at least one element: "a;b" gives {"a", "b"}, "a;"
// gives {"a", ""} and "" gives {""}.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        // The last piece has no separator after it, so npos is passed as the length and substr
        // takes the rest of the text.
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace

// The parameters share their names with the members. Inside the initialisers the names mean the
// parameters, so code added to the body would see moved-from values unless it writes this->.
AssetBundleLoaderSubpackage::AssetBundleLoaderSubpackage(std::shared_ptr<Service> service, RemoteUrls remoteURL,
                                                         std::function<std::optional<std::string>()> chunkListName)
    : _downloadService(std::move(service)), remoteURL(std::move(remoteURL)), chunkListName(std::move(chunkListName)) {}

// Logs a warning at each call without a service, so it suits calls that a user of subpackages
// makes on purpose. Paths that may run with subpackages off test _downloadService directly.
bool AssetBundleLoaderSubpackage::HasService() const {
    if (_downloadService)
        return true;
    AssetsLogger::LogWarning({kUseSubpackageFalse});
    return false;
}

// --- remote loads ---

void AssetBundleLoaderSubpackage::RemoteLoadForSyncLoad(const std::string& assetPath, const std::string& bundleName,
                                                        const std::optional<std::string>& substitute,
                                                        const BundleArrived& arrived) {
    // With a substitute, the service reports the substitute's name, so the lambda ignores it and
    // passes on the name of the bundle that was asked for. The error value is dropped in both
    // branches: `arrived` means the download ended, not that it succeeded.
    if (_downloadService) {
        // The completion only queues a name (any thread); the loader's next update takes it.
        if (substitute)
            _downloadService->AddUrgentResDownloadTask(
                *substitute, [arrived, bundleName](const std::string&, ErrorType) { arrived(bundleName); });
        else
            _downloadService->AddUrgentResDownloadTask(
                bundleName, [arrived](const std::string& reported, ErrorType) { arrived(reported); });
    } else {
        // Nothing is queued here, so `arrived` is never called for this bundle.
        AssetsLogger::LogError({Core::FormatNumbered(kSyncLoadMissing, {assetPath, bundleName})});
    }
    // Reached in both cases above: even when a download was queued, the bundle is not there for
    // the current synchronous load.
    if (errorObserver) {
        // A throwing observer is logged and goes no further, so it cannot break the load that
        // called this function.
        try {
            errorObserver(AssetLoadErrorType::AssetSyncLoadBundleNotReady,
                          Core::FormatNumbered(kLocalBundleNotReady, {assetPath, bundleName}));
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
    }
}

// Replaces the earlier observer. An empty function turns the reports off, because the callers test
// it before use.
void AssetBundleLoaderSubpackage::SetUrgentResDownloadObserver(ISubPackageLoader::UrgentResDownloadObserver o) {
    urgentObserver = std::move(o);
}

void AssetBundleLoaderSubpackage::SetAssetLoadExceptionObserver(ISubPackageLoader::AssetLoadExceptionObserver o) {
    errorObserver = std::move(o);
}

// On failure only `size` is reset. The other outputs are not cleared here, so a caller should
// initialise them and take size 0 as the sign of an unknown resource.
void AssetBundleLoaderSubpackage::GetSubpackageResInfo(const std::string& resIn, bool& isBundle, std::int32_t& crc32,
                                                       std::uint32_t& size, std::string& chunk, std::int64_t& from,
                                                       std::vector<std::string>& tags) {
    // The lookup uses the normalised separators, the same form under which
    // AddUrgentResDownloadTask files its requests.
    const std::string res = PathUtil::FormatPathSeparator(resIn);
    if (!_downloadService || !_downloadService->TryGetResFileInfo(res, isBundle, crc32, size, chunk, from, tags)) {
        size = 0;
        AssetsLogger::LogError({std::string(kResInfoMissing) + res});
    }
}

// Calls urgentObserver without testing it, so the caller must have checked that it is set; an
// empty std::function would throw. An unknown resource is still reported, with size 0, and a
// missing message becomes an empty string.
void AssetBundleLoaderSubpackage::NotifyUrgent(bool start, const std::string& res, float elapsed,
                                               const std::optional<std::string>& message) {
    bool isBundle = false;
    std::int32_t crc32 = 0;
    std::uint32_t size = 0;
    std::string chunk;
    std::int64_t from = 0;
    std::vector<std::string> tags;
    GetSubpackageResInfo(res, isBundle, crc32, size, chunk, from, tags);
    urgentObserver(start, res, isBundle, static_cast<std::int32_t>(size), elapsed, message.value_or(""));
}

// Merges requests for one resource: if two callers ask for the same path before it has finished,
// the service gets one task, and both callbacks run when it ends. Without a service the callback
// is neither kept nor called.
void AssetBundleLoaderSubpackage::AddUrgentResDownloadTask(const std::string& resIn,
                                                           ISubPackageLoader::UrgentResDownloadCallback callback) {
    if (!_downloadService)
        return;
    // Both maps are created together at the first request. UrgentResDownloadCallback dereferences
    // them without a test, which holds because it is only posted from the task queued further
    // down.
    if (!_urgentResDownloadDict) {
        _urgentResDownloadDict.emplace();
        _urgentResDownloadStartTimeDict.emplace();
    }
    // The normalised path is the map key and also the name given to the service. The completion
    // looks the callbacks up by the name the service reports, so both must have the same form.
    const std::string res = PathUtil::FormatPathSeparator(resIn);
    // An entry means a download is already under way. Joining it skips the observer too, so one
    // download gives one start report.
    if (auto found = _urgentResDownloadDict->find(res); found != _urgentResDownloadDict->end()) {
        found->second.push_back(std::move(callback));
        return;
    }
    (*_urgentResDownloadDict)[res].push_back(std::move(callback));
    // The start is reported before the service gets the task, so the observer hears of the start
    // before the end. An exception is logged and the download still goes ahead.
    if (urgentObserver) {
        try {
            // The time is recorded only while an observer is set. It is stored before the observer
            // is called, so it stays in place if the observer throws.
            _urgentResDownloadStartTimeDict->try_emplace(res, std::chrono::steady_clock::now());
            NotifyUrgent(true, res, 0, std::nullopt);
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
        }
    }
    // The callback entry is in the map by now, so the completion can find it however soon the
    // service answers. The lambda keeps a weak reference to `alive` next to the raw `this`, and
    // `this` is used only after that reference has been checked on the main thread.
    _downloadService->AddUrgentResDownloadTask(
        res, [this, alive = std::weak_ptr<bool>(alive)](const std::string& r, ErrorType e) {
            // Hand-off to the main thread, where the maps live; dropped when the loader went meanwhile.
            Core::VorexCore::Instance().AddMainThreadTask([this, alive, r, e] {
                if (alive.lock())
                    UrgentResDownloadCallback(r, e);
            });
        });
}

// Ends one urgent download on the main thread: first the waiting callbacks, in the order they were
// added, then the observer, then the start time is dropped.
void AssetBundleLoaderSubpackage::UrgentResDownloadCallback(const std::string& res, ErrorType error) {
    if (auto found = _urgentResDownloadDict->find(res); found != _urgentResDownloadDict->end()) {
        // The list is moved out and its entry erased before any callback runs. A callback may
        // therefore ask for the same resource again: that request starts a new download and does
        // not alter the list being walked.
        const auto chain = std::move(found->second);
        _urgentResDownloadDict->erase(found);
        for (const auto& callback : chain) {
            // Each callback has its own try block, so one that throws does not keep the others
            // from being told.
            try {
                // Requests may be made with an empty callback, which is skipped here.
                if (callback)
                    callback(res, error);
            } catch (const std::exception& e) {
                Platform::Log::Error(e.what());
            }
        }
    } else {
        // Only logged; the observer below is still told that the download ended.
        AssetsLogger::LogError({std::string(kUrgentNoCallbackBegin) + res + kUrgentNoCallbackEnd});
    }
    if (urgentObserver) {
        try {
            // Stays 0 when no start time was recorded, for instance because the observer was set
            // after the download had begun.
            float elapsed = 0;
            if (auto start = _urgentResDownloadStartTimeDict->find(res);
                start != _urgentResDownloadStartTimeDict->end())
                elapsed = std::chrono::duration<float>(std::chrono::steady_clock::now() - start->second).count();
            // Left empty on success, which reaches the observer as an empty string. A failure is
            // given as text and also logged, but only while an observer is set; the callbacks
            // above get the error value in either case.
            std::optional<std::string> message;
            if (error != ErrorType::None) {
                message = Core::FormatNumbered(kUrgentFailed, {res, Core::Service::Http::ErrorTypeName(error)});
                AssetsLogger::LogError({*message});
            }
            NotifyUrgent(false, res, std::max(0.0f, elapsed), message);
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
        }
    }
    // Done whether or not an observer is set, so a time recorded for an observer that has since
    // been removed does not stay in the map.
    _urgentResDownloadStartTimeDict->erase(res);
}

// --- addresses ---

void AssetBundleLoaderSubpackage::SetCdnUrl(const std::string& urls) {
    // An empty string throws here, while the overload taking a list logs an error and returns.
    // Both leave the current addresses as they were.
    if (urls.empty())
        throw Core::Collections::ArgumentNullException("urls");
    // remoteURL() returns a reference, so this assignment changes the settings' own list. "a;b"
    // becomes two addresses, and a trailing ';' adds an empty one. The service is told only after
    // the list has its new content.
    remoteURL() = Split(urls, ';');
    if (_downloadService)
        _downloadService->UpdateNetworkStatusObseverUrls();
}

void AssetBundleLoaderSubpackage::SetCdnUrl(const std::vector<std::string>& urls) {
    if (urls.empty()) {
        AssetsLogger::LogError({kUrlsEmpty});
        return;
    }
    remoteURL() = urls;
    if (_downloadService)
        _downloadService->UpdateNetworkStatusObseverUrls();
}

// Builds the new list from the path of the first address alone; the paths of the other addresses
// are dropped. With "old/subpackage/v1" first and hosts "h1;h2", the tail is "subpackage/v1" and
// the list becomes two addresses, one for h1 and one for h2. Both checks throw before anything is
// changed.
void AssetBundleLoaderSubpackage::ReplaceCdnUrlHost(const std::string& hosts) {
    if (hosts.empty())
        throw Core::Collections::ArgumentNullException("hosts");
    if (remoteURL().empty() || remoteURL().front().empty())
        throw VorexAssetException(kRemoteUrlEmpty);
    // The first occurrence counts, so a host name that itself contains the keyword would move the
    // cut into the host.
    const auto at = remoteURL().front().find(kSubpackageKeyword);
    if (at == std::string::npos)
        throw VorexAssetException(kNoSubpackageInUrl);
    // The tail is copied and the new list is built apart, so the live list stays whole until every
    // new address is ready.
    const std::string tail = remoteURL().front().substr(at);
    std::vector<std::string> replaced;
    for (const auto& host : Split(hosts, ';'))
        replaced.push_back(Core::UriUtil::CombineUri({std::string_view(host), std::string_view(tail)}));
    remoteURL() = std::move(replaced);
    if (_downloadService)
        _downloadService->UpdateNetworkStatusObseverUrls();
}

// The timeout is given to each request, not to the whole check: with three addresses that all run
// into the 3000 ms limit, the answer takes about 9 seconds.
void AssetBundleLoaderSubpackage::CheckRemoteFileStatus(ISubPackageLoader::RemoteFileStatusCallback callback) {
    CheckRemoteStatusRecursive(std::move(callback), kRemoteStatusTimeoutMs, 0);
}

// Asks one address per step and moves to the next only from inside the previous answer, so a check
// has one request open at a time. The first success ends it; otherwise the last address decides. A
// 404 followed by a network error gives NetError, and a network error followed by a 404 gives
// MissingFile.
void AssetBundleLoaderSubpackage::CheckRemoteStatusRecursive(ISubPackageLoader::RemoteFileStatusCallback callback,
                                                             std::int32_t timeout, std::size_t index) {
    // No address to ask: the answer a dead network gives, rather than a look past the list's end.
    if (index >= remoteURL().size()) {
        callback(ChunkListStatus::NetError);
        return;
    }
    // Copied because the live list can be replaced while the request runs, and the log line below
    // must name the address that was really asked.
    const std::string address = remoteURL()[index];
    // With no name function, or when it gives no name, the URL ends in the slash.
    const std::string url = address + "/" + (chunkListName ? chunkListName().value_or("") : std::string());
    auto web = Core::Service::ServiceFactory::GetHttpWebRequestService();
    // If this object is gone when the answer arrives, the check stops and `callback` is not
    // called.
    web->Head(url, timeout,
              [this, alive = std::weak_ptr<bool>(alive), callback, timeout, index, address](
                  bool success, const std::string&, std::int32_t status, const std::map<std::string, std::string>&) {
                  if (!alive.lock())
                      return;
                  // Worked out when the answer arrives, so it follows the list as it is then. If
                  // the list shrinks before the next step, the bounds test at the top of the
                  // function ends the check.
                  const bool last = index + 1 >= remoteURL().size();
                  if (success) {
                      callback(ChunkListStatus::Ready);
                  } else if (status == 404) {
                      if (last) {
                          callback(ChunkListStatus::MissingFile);
                      } else {
                          // A 404 is logged with its address, because a later address may still
                          // succeed and the caller would then not learn of the missing file. Other
                          // failures move on without a line.
                          AssetsLogger::LogError({std::string(k404Begin) + address + k404End});
                          CheckRemoteStatusRecursive(callback, timeout, index + 1);
                      }
                  } else if (last) {
                      callback(ChunkListStatus::NetError);
                  } else {
                      CheckRemoteStatusRecursive(callback, timeout, index + 1);
                  }
              });
}

// --- forwarded ---

#define VOREX_FORWARD(call)                                                                                            \
    do {                                                                                                               \
        if (HasService())                                                                                              \
            _downloadService->call;                                                                                    \
    } while (false)
// Does the same as the macro above but gives no warning without a service. In both macros the
// arguments are evaluated only when the call is made, so a std::move in them has no effect
// otherwise. The do/while makes each use a single statement.
#define VOREX_FORWARD_QUIET(call)                                                                                      \
    do {                                                                                                               \
        if (_downloadService)                                                                                          \
            _downloadService->call;                                                                                    \
    } while (false)

// Without a service only the warning is logged, and progressCallback is never called.
void AssetBundleLoaderSubpackage::DownloadSubpackage(std::int32_t maxDownloadingTask,
                                                     SubpackageProgressCallback progressCallback, double limitSpeed,
                                                     bool isBWBXMode, const Tags& tags) {
    VOREX_FORWARD(DownloadSubpackage(maxDownloadingTask, std::move(progressCallback), limitSpeed, isBWBXMode, tags));
}
void AssetBundleLoaderSubpackage::AppendDownloadTags(std::int32_t maxDownloadingTask,
                                                     SubpackageProgressCallback progressCallback, double limitSpeed,
                                                     bool isBWBXMode, const Tags& tags) {
    VOREX_FORWARD(AppendDownloadTags(maxDownloadingTask, std::move(progressCallback), limitSpeed, isBWBXMode, tags));
}
void AssetBundleLoaderSubpackage::PauseDownloading() {
    VOREX_FORWARD(Pause());
}
void AssetBundleLoaderSubpackage::SetSucNotificationStr(const std::string& text) {
    VOREX_FORWARD(SetSucNotificationStr(text));
}
void AssetBundleLoaderSubpackage::SetFailNotificationStr(const std::string& text) {
    VOREX_FORWARD(SetFailNotificationStr(text));
}
void AssetBundleLoaderSubpackage::SetKeepAliveNotificationStr(const std::string& text) {
    VOREX_FORWARD(SetKeepAliveNotificationStr(text));
}
void AssetBundleLoaderSubpackage::SetShowBackgroundDownloadProgress(bool show, const std::string& downloading,
                                                                    const std::string& carrier, bool appendSpeed) {
    VOREX_FORWARD(SetShowBackgroundDownloadProgress(show, downloading, carrier, appendSpeed));
}
void AssetBundleLoaderSubpackage::SetLimitSpeed(double limitSpeed) {
    VOREX_FORWARD(SetLimitSpeed(limitSpeed));
}
// No value means that subpackages are off, which a caller can tell apart from an empty result of
// the service.
std::optional<ISubPackageLoader::TagSizes> AssetBundleLoaderSubpackage::GetTag2SizeDic(bool includeOptional) {
    if (!HasService())
        return std::nullopt;
    return _downloadService->GetTag2SizeDic(includeOptional);
}
// Without a service the answer is true, so code waiting for a tag is not held up when subpackages
// are off. A missing tag is passed to the service as an empty string.
bool AssetBundleLoaderSubpackage::IsSubpackageReady(const std::optional<std::string>& tag) {
    return HasService() ? _downloadService->IsSubpackageReady(tag.value_or("")) : true;
}
bool AssetBundleLoaderSubpackage::IsHardDiskEnough(const Tags& tags) {
    return HasService() ? _downloadService->IsHardDiskEnough(tags) : true;
}
// Asks the service the same question as GetSizeToDownloadOfTag, so the two agree for a given tag.
double AssetBundleLoaderSubpackage::CalcUnCompleteChunkSizeForTag(const std::string& tag) {
    return HasService() ? _downloadService->GetSizeToDownloadOfTag(tag) : 0;
}
double AssetBundleLoaderSubpackage::GetSizeToDownloadOfTag(const std::string& tag) {
    return HasService() ? _downloadService->GetSizeToDownloadOfTag(tag) : 0;
}
double AssetBundleLoaderSubpackage::GetTagSize(const std::string& tag) {
    return HasService() ? _downloadService->GetTagSize(tag) : 0;
}
void AssetBundleLoaderSubpackage::BeginBatchRemoteLoading(float timeout) {
    VOREX_FORWARD(BeginBatchRemoteLoading(timeout));
}
void AssetBundleLoaderSubpackage::EndBatchRemoteLoading() {
    VOREX_FORWARD(EndBatchRemoteLoading());
}
// Written out instead of using a macro because it logs a different text when there is no service.
void AssetBundleLoaderSubpackage::SetTagStatusObserver(ISubPackageLoader::TagStatusObserver observer) {
    if (_downloadService)
        _downloadService->SetTagStatusObserver(std::move(observer));
    else
        AssetsLogger::LogWarning({kNotEnableSubpackage});
}
// Both outputs are set to 0 first, so they hold defined values even when the call is not
// forwarded.
void AssetBundleLoaderSubpackage::GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional) {
    totalSize = 0;
    completeSize = 0;
    VOREX_FORWARD_QUIET(GetSubPackageSize(totalSize, completeSize, includeOptional));
}
void AssetBundleLoaderSubpackage::AddPercentNotification(const std::string& tag, std::int32_t percent,
                                                         const std::string& notificationStr) {
    VOREX_FORWARD_QUIET(AddPercentNotification(tag, percent, notificationStr));
}
void AssetBundleLoaderSubpackage::ClearPercentNotification(const std::string& tag) {
    VOREX_FORWARD_QUIET(ClearPercentNotification(tag));
}
void AssetBundleLoaderSubpackage::ClearPercentNotification() {
    VOREX_FORWARD_QUIET(ClearPercentNotification());
}
void AssetBundleLoaderSubpackage::SetKeepAliveMusicVolum(float volume) {
    VOREX_FORWARD_QUIET(SetKeepAliveMusicVolum(volume));
}
void AssetBundleLoaderSubpackage::SetCustomKeepAliveMusicClips(const std::string& clips) {
    VOREX_FORWARD_QUIET(SetCustomKeepAliveMusicClips(clips));
}
void AssetBundleLoaderSubpackage::SetNotificationSmallIcon(const std::string& name, const std::string& type,
                                                           std::int32_t r, std::int32_t g, std::int32_t b) {
    VOREX_FORWARD_QUIET(SetNotificationSmallIcon(name, type, r, g, b));
}
void AssetBundleLoaderSubpackage::SetNetworkStatusObseverUrls(const std::string& urls) {
    VOREX_FORWARD_QUIET(SetNetworkStatusObseverUrls(urls));
}
// Without a service the callback is not called, so a caller must not wait for an answer in that
// case.
void AssetBundleLoaderSubpackage::TryCheckNotificationPermission(ISubPackageLoader::PermissionCallback callback) {
    VOREX_FORWARD_QUIET(TryCheckNotificationPermission(std::move(callback)));
}
void AssetBundleLoaderSubpackage::JumpNotificationPermissionSetting() {
    VOREX_FORWARD_QUIET(JumpNotificationPermissionSetting());
}
void AssetBundleLoaderSubpackage::CancelDownloadOptionalTag(const std::string& tag) {
    VOREX_FORWARD_QUIET(CancelDownloadOptionalTag(tag));
}
// `type` has to be the number of an OptionalTagState value; the cast does not check it.
void AssetBundleLoaderSubpackage::ChangeOptionalTagState(const std::string& tag, std::int32_t type) {
    VOREX_FORWARD_QUIET(ChangeOptionalTagState(tag, static_cast<Core::Service::OptionalTagState>(type)));
}
void AssetBundleLoaderSubpackage::DisposeTagData(const std::string& tag) {
    VOREX_FORWARD_QUIET(DisposeTagData(tag));
}
void AssetBundleLoaderSubpackage::OnDeleteRedundantFile() {
    VOREX_FORWARD_QUIET(OnDeleteRedundantFile());
}
// The state travels as a plain number. Without a service it is 0, which the number alone does not
// tell apart from a state whose value is 0.
std::int32_t AssetBundleLoaderSubpackage::GetOptionalTagState(const std::string& tag) {
    return _downloadService ? static_cast<std::int32_t>(_downloadService->GetOptionalTagState(tag)) : 0;
}
std::optional<std::vector<std::string>> AssetBundleLoaderSubpackage::GetAllOptionalTags() {
    if (!_downloadService)
        return std::nullopt;
    return _downloadService->GetAllOptionalTags();
}
std::optional<ISubPackageLoader::ResFileTags> AssetBundleLoaderSubpackage::GetOptionalResFile2TagsDic() {
    if (!_downloadService)
        return std::nullopt;
    return _downloadService->GetOptionalResFile2TagsDic();
}
// The cast does no check at run time: it relies on the service handing out objects of this type.
// The result shares ownership with the service's pointer, and a null pointer stays null.
std::shared_ptr<Subpackage::OptionalTagInfo>
AssetBundleLoaderSubpackage::GetOptionalTagInfoData(const std::string& tag) {
    if (!_downloadService)
        return nullptr;
    return std::static_pointer_cast<Subpackage::OptionalTagInfo>(_downloadService->GetOptionalTagInfoData(tag));
}
void AssetBundleLoaderSubpackage::SetAutoCompleteRequiredTags(bool value) {
    VOREX_FORWARD_QUIET(SetAutoCompleteRequiredTags(value));
}
void AssetBundleLoaderSubpackage::ResumePreDownload() {
    VOREX_FORWARD_QUIET(ResumePreDownload());
}
void AssetBundleLoaderSubpackage::CancelPreDownload() {
    VOREX_FORWARD_QUIET(CancelPreDownload());
}

// --- stored choices ---

void AssetBundleLoaderSubpackage::SetCarrierDataNetworkDownloading(bool allowed) {
    // Stored before it is forwarded, so the choice is recorded even when there is no service to
    // receive it.
    AssetBundleLoaderSetting::SetCarrierDataNetworkDownloading(allowed);
    VOREX_FORWARD(SetCarrierDataNetworkDownloading(allowed));
}
// The loaded settings object answers when it has a bundle loader section; the static getter is
// asked only otherwise. The other two getters of stored choices use the same order.
bool AssetBundleLoaderSubpackage::GetCarrierDataNetworkDownloadingAllowed() {
    if (const auto& setting = AssetManager::AssetSetting(); setting && setting->bundleLoaderSetting)
        return setting->bundleLoaderSetting->isCarrierDataNetworkDownloadAllowed;
    return AssetBundleLoaderSetting::GetCarrierDataNetworkDownloadingAllowed();
}
void AssetBundleLoaderSubpackage::SetAllowDownloadInBackground(bool allowed) {
    const auto& setting = AssetManager::AssetSetting();
    // A request to allow is turned into a refusal when the settings rule out background downloads,
    // so false is both stored and forwarded. Turning it off always passes, and without loaded
    // settings the value is taken as given.
    if (allowed && setting && setting->bundleLoaderSetting &&
        !setting->bundleLoaderSetting->isSupportBackgroundDownload) {
        AssetsLogger::LogError({kNoBackgroundSupport});
        allowed = false;
    }
    AssetBundleLoaderSetting::SetAllowDownloadInBackground(allowed);
    VOREX_FORWARD(SetAllowDownloadInBackground(allowed));
}
// With loaded settings both flags must be set: an allowed flag of true with support false still
// gives false.
bool AssetBundleLoaderSubpackage::IsBackgroundDownloadAllowed() {
    if (const auto& setting = AssetManager::AssetSetting(); setting && setting->bundleLoaderSetting)
        return setting->bundleLoaderSetting->isSupportBackgroundDownload &&
               setting->bundleLoaderSetting->isBackgroundDownloadAllowed;
    return AssetBundleLoaderSetting::IsBackgroundDownloadAllowed();
}
// Forwarded without a warning, unlike the two setters above, so it can be called with subpackages
// off and leave nothing in the log.
void AssetBundleLoaderSubpackage::SetIsAutoRetryDownloading(bool value) {
    AssetBundleLoaderSetting::SetAutoRetryDownloading(value);
    VOREX_FORWARD_QUIET(SetIsAutoRetryDownloading(value));
}
bool AssetBundleLoaderSubpackage::GetIsAutoRetryDownloading() {
    if (const auto& setting = AssetManager::AssetSetting(); setting && setting->bundleLoaderSetting)
        return setting->bundleLoaderSetting->isAutoRetryDownloading;
    return AssetBundleLoaderSetting::IsAutoRetryDownloading();
}

#undef VOREX_FORWARD
#undef VOREX_FORWARD_QUIET

} // namespace Vorex::Framework::Asset
