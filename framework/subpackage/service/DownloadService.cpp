// The service's construction, the parts it forwards to, the catalogue lookups and the settings forwarded to the
// HTTP service.
#include "framework/subpackage/service/DownloadService.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "framework/core/service/ServiceFactory.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/service/BatchPlanner.h"
#include "framework/subpackage/service/CatalogueCache.h"
#include "framework/subpackage/service/DownloadNotifications.h"
#include "framework/subpackage/service/DownloadRecords.h"
#include "framework/subpackage/service/UrgentDownloads.h"
#include "platform/engine/Application.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::AssetsBridge;
using Bridge::CoreBridge;

namespace {

std::string HostOf(const std::string& url) {
    std::string rest = url;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos)
        rest = rest.substr(scheme + 3);
    // An '@' counts as the end of user info when it stands before the first '/', so one inside a
    // path is left alone. With no '/' at all, find returns npos, the comparison still holds and
    // the user part is removed.
    if (const auto at = rest.find('@'); at != std::string::npos && at < rest.find('/'))
        rest = rest.substr(at + 1);
    // When none of these characters follows, find_first_of returns npos and substr keeps the whole
    // rest.
    return rest.substr(0, rest.find_first_of("/:?#"));
}

} // namespace

// Two threads per processor with a floor of 12: 4 processors give max(12, 8) = 12, and 8 give
// max(12, 16) = 16. The floor decides up to 6 processors.
std::int32_t DownloadService::MaxThreadLimitFor(unsigned processorCount) {
    return std::max<std::int32_t>(12, 2 * static_cast<std::int32_t>(processorCount));
}

std::int32_t DownloadService::maxThreadLimit() {
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1. The
    // static is computed on the first call and keeps that value for the life of the process; its
    // initialisation is thread-safe.
    static const std::int32_t limit = MaxThreadLimitFor(std::max(1u, std::thread::hardware_concurrency()));
    return limit;
}

void DownloadService::ResetRangeSupportChecked() {
    UrgentDownloads::ResetRangeSupportChecked();
}

std::string DownloadService::SpeedText(double bytesPerSecond) {
    return DownloadNotifications::SpeedText(bytesPerSecond);
}

// Builds the parts in dependency order: the records need the catalogues, the planner needs both,
// and the urgent part needs the records, the HTTP service and the extractor by reference. The
// hooks capture this and look a part up when they are called, so they may name parts that are made
// further down, but none of them may run before its part exists.
DownloadService::DownloadService() : updateAction(this, [this] { OnUpdate(); }) {
    // The HTTP callbacks arrive on its threads; the destructor disposes the service before anything here goes.
    httpService = Core::Service::ServiceFactory::GetHttpDownloadService(
        [] { return AssetsBridge::GetRemoteURL(); },
        [this](const std::string& name, ErrorType e) { return urgent->OnUrgentFileDone(name, e); },
        [this](const std::string& name, ErrorType e) { return OnNormalFileDone(name, e); });
    // Passes the hosts to the HTTP service, so it has to follow the creation of httpService.
    UpdateNetworkStatusObseverUrls();
    catalogues = std::make_shared<CatalogueCache>();
    DownloadRecords::Owner recordsOwner;
    recordsOwner.currentTags = [this] { return planner->CurrentTags(); };
    recordsOwner.allFilesDone = [this] { return planner->AllFilesDone(); };
    recordsOwner.downloading = [this] { return state.load() == SubpackageState::Downloading; };
    // Once every required tag is whole, the extractor's work is cancelled and its packs are
    // removed. The extractor is made after the records, so this hook depends on being called later
    // than construction.
    recordsOwner.allRequiredReady = [this] { extracter->CancelAndRemovePacks(); };
    // A tag can be marked ready on any thread, so the observer is called through the main-thread
    // queue. The observer is copied at the moment of marking: replacing it afterwards does not
    // redirect a notice already queued. With no observer set, nothing is posted.
    recordsOwner.tagReady = [this](const std::string& tag) {
        if (auto observer = planner->TagObserver())
            PostToMain([observer, tag](DownloadService&) { observer(tag, true); });
    };
    records = std::make_unique<DownloadRecords>(*catalogues, std::move(recordsOwner));
    planner = std::make_unique<BatchPlanner>(*catalogues, *records);
    // The handle is shared with the urgent part below and given back in the destructor, so the
    // prefix stays registered for as long as the service lives.
    pathPrefixHandle = httpService->SetDownloadPathPrefix(CoreBridge::OuterPackage::GetRootPath());
    PreDownloadExtracterBase::Owner owner;
    // Required files are looked up first, then optional ones, so a name present in both catalogues
    // resolves to the required entry.
    owner.findRes = [this](const std::string& name) {
        SubPackageResFileInfoPtr info;
        if (!BundleInfoContainer()->TryGetResFileInfo(name, info))
            OptionalTagInfoContainer()->TryGetResFileInfo(name, info);
        return info;
    };
    owner.assetLevel = [this] { return AssetLevel(); };
    // Both callbacks come on the extractor's worker thread; the record takes its own lock.
    extracter = std::make_unique<PreDownloadExtracter>(
        std::move(owner), [this](const std::string& name) { records->RecordExtracted(name); },
        [this](const std::string& name, ExtractResult code) { urgent->OnRequestedResDone(name, code); });
    UrgentDownloads::Owner urgentOwner;
    // Wraps the plain task in the signature PostToMain expects. The urgent part thereby gets the
    // same guard: its task is dropped if the service is gone by the time the main thread reaches
    // it.
    urgentOwner.postToMain = [this](std::function<void()> task) {
        PostToMain([task = std::move(task)](DownloadService&) { task(); });
    };
    urgent = std::make_unique<UrgentDownloads>(*catalogues, *records, *httpService, *extracter, pathPrefixHandle,
                                               std::move(urgentOwner));
    DownloadNotifications::Owner notificationsOwner;
    notificationsOwner.state = [this] { return state.load(); };
    // Asked for at call time on purpose: during construction no shared_ptr owns the object yet,
    // and weak_from_this would give an empty pointer.
    notificationsOwner.lifetime = [this] { return std::weak_ptr<void>(weak_from_this()); };
    notifications =
        std::make_unique<DownloadNotifications>(*planner, *records, *httpService, std::move(notificationsOwner));
}

// The extractor goes first because its worker-thread callbacks reach into the records and the
// urgent part, which are still alive here. Each cleanup stage has its own try block: an exception
// leaving a destructor would end the process, and a failure while disposing the HTTP service must
// not prevent the frame callback from being taken off.
DownloadService::~DownloadService() {
    extracter.reset();
    try {
        httpService->Dispose();
        // Skipped if Dispose throws, since both calls share one try block.
        httpService->RemoveDownloadPathPrefix(pathPrefixHandle);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    // A service dropped mid-batch must not leave its frame callback, which holds this object, on the hub's list
    // (the urgent pump takes itself off when its part goes).
    try {
        // The flag tells that the callback is already off the hub's list, so it is not
        // unregistered a second time.
        if (!updateUnregistered)
            CoreBridge::VorexCore::UnRegisterUpdate(updateAction);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

// Runs a task on the main thread with the service as its argument. The queue holds a weak pointer,
// so a waiting task does not keep the service alive; while the task runs, the locked pointer does.
// That may be the last reference, in which case the destructor runs on the main thread right after
// the task. Tasks posted once the application is quitting are dropped.
void DownloadService::PostToMain(std::function<void(DownloadService&)> task) {
    if (CoreBridge::VorexCore::IsApplicationQuit())
        return;
    // Hand-off to the main thread: the task runs there only while the service still lives.
    CoreBridge::VorexCore::AddMainThreadTask([weak = weak_from_this(), task = std::move(task)] {
        // A call made before a shared_ptr owned the service carries an empty weak pointer, so its
        // task does nothing.
        if (auto self = weak.lock())
            task(*self);
    });
}

// --- catalogues ---

std::string DownloadService::AssetLevel() const {
    return catalogues->Level();
}

std::shared_ptr<SubPackageBundleInfoContainer> DownloadService::BundleInfoContainer() {
    return catalogues->Bundles();
}

std::shared_ptr<SubPackageOptionalTagInfoContainer> DownloadService::OptionalTagInfoContainer() {
    return catalogues->Optional();
}

// The processed set and the extractor's state were built against the catalogue being dropped, so
// they go with it. Unlike a level change, this neither pauses the batch nor clears the planner's
// queue.
void DownloadService::ClearBundleInfoContainer() {
    catalogues->Drop();
    records->ClearProcessed();
    extracter->ResetState();
}

// Switches every level-dependent part together. Setting the current level again returns at once,
// so a running batch is not paused and the processed set survives.
void DownloadService::SetSubpackageLevel(const std::string& level) {
    if (level == AssetLevel())
        return;
    // Pausing comes before the catalogues change, because the running batch was planned from the
    // old level's files.
    Pause();
    catalogues->SetLevel(level);
    planner->ClearQueue();
    // Makes the ready-tag folder be found again. Without it, marks for the new level would be read
    // from and written to the old level's folder.
    records->ResetLevel();
    records->ClearProcessed();
    extracter->ResetState();
}

// --- records and ready marks ---

std::string DownloadService::RequiredRecordPath() const {
    return records->RequiredRecordPath();
}

// Not const, because the records find the folder on demand and keep it until the level is reset.
std::string DownloadService::ReadyTagDir() {
    return records->ReadyTagDir();
}

std::string DownloadService::AllReadyMarkPath() {
    return records->AllReadyMarkPath();
}

void DownloadService::ClearSubpackageReadyTagFolder() {
    DownloadRecords::ClearSubpackageReadyTagFolder();
}

std::string DownloadService::GetOptionalTagMarkFilePath(const std::string& tag) const {
    return records->GetOptionalTagMarkFilePath(tag);
}

std::string DownloadService::GetOptionalTagMarkFileDirPath() {
    return DownloadRecords::GetOptionalTagMarkFileDirPath();
}

DownloadService::OptionalTagState DownloadService::GetOptionalTagState(const std::string& tag) {
    return records->GetOptionalTagState(tag);
}

void DownloadService::ChangeOptionalTagState(const std::string& tag, OptionalTagState type) {
    records->ChangeOptionalTagState(tag, type);
}

void DownloadService::OnDeleteRedundantFile() {
    records->OnDeleteRedundantFile();
}

// Asks for the deep check: when no mark vouches for the tag, the files themselves are examined, so
// a call can cost far more than reading a mark. An empty tag asks about all required tags.
bool DownloadService::IsSubpackageReady(const std::string& tag) {
    return records->ReadyCheck(tag, true);
}

void DownloadService::GetSubPackageSize(double& totalSizeOut, double& completeSize, bool includeOptional) {
    records->GetSubPackageSize(totalSizeOut, completeSize, includeOptional);
}

double DownloadService::GetSizeToDownloadOfTag(const std::string& tag) {
    return records->GetSizeToDownloadOfTag(tag);
}

bool DownloadService::IsHardDiskEnough(const Tags& tags) {
    return records->IsHardDiskEnough(tags);
}

// --- batch planning ---

std::int32_t DownloadService::FinishedCount() const {
    return planner->FinishedCount();
}

std::int32_t DownloadService::TaskCount() const {
    return planner->TaskCount();
}

void DownloadService::SetAutoCompleteRequiredTags(bool value) {
    planner->SetAutoCompleteRequiredTags(value);
}

// The observer is fetched anew each time a tag is marked ready, so a replacement set in mid-batch
// takes effect from the next marked tag. An empty observer turns the notices off.
void DownloadService::SetTagStatusObserver(TagStatusObserver observer) {
    planner->SetTagStatusObserver(std::move(observer));
}

void DownloadService::CancelDownloadOptionalTag(const std::string& tag) {
    planner->CancelDownloadOptionalTag(tag);
}

// --- urgent downloads ---

void DownloadService::AddUrgentResDownloadTask(const std::string& res, UrgentDownloadCallback callback) {
    urgent->AddUrgentResDownloadTask(res, std::move(callback));
}

void DownloadService::BeginBatchRemoteLoading(float timeout) {
    urgent->BeginBatchRemoteLoading(timeout);
}

void DownloadService::EndBatchRemoteLoading() {
    urgent->EndBatchRemoteLoading();
}

// --- notifications ---

void DownloadService::AddPercentNotification(const std::string& tag, std::int32_t percent,
                                             const std::string& notificationStr) {
    notifications->AddPercentNotification(tag, percent, notificationStr);
}

void DownloadService::ClearPercentNotification(const std::string& tag) {
    notifications->ClearPercentNotification(tag);
}

void DownloadService::ClearPercentNotification() {
    notifications->ClearPercentNotification();
}

void DownloadService::SetShowBackgroundDownloadProgress(bool show, const std::string& downloadingText,
                                                        const std::string& carrierText, bool appendDownloadSpeed) {
    notifications->SetShowBackgroundDownloadProgress(show, downloadingText, carrierText, appendDownloadSpeed);
}

std::int32_t DownloadService::BackgroundLoopCount() const {
    return notifications->BackgroundLoopCount();
}

// --- optional tag catalogue ---

std::vector<std::string> DownloadService::GetAllOptionalTags() {
    return OptionalTagInfoContainer()->OptionalTags;
}

// Copies the tag lists out of the catalogue, so the caller may change the result freely. A file
// with a null list keeps its key and gets an empty list.
std::unordered_map<std::string, std::vector<std::string>> DownloadService::GetOptionalResFile2TagsDic() {
    std::unordered_map<std::string, std::vector<std::string>> result;
    for (const auto& [name, tags] : OptionalTagInfoContainer()->GetOptionalResFile2TagsDic())
        result[name] = tags ? *tags : std::vector<std::string>{};
    return result;
}

// The pointer shares ownership but has lost its type, so a caller must cast it back to the
// catalogue's tag data type before use.
std::shared_ptr<void> DownloadService::GetOptionalTagInfoData(const std::string& tag) {
    return OptionalTagInfoContainer()->GetTagInfoData(tag);
}

void DownloadService::DisposeTagData(const std::string& tag) {
    OptionalTagInfoContainer()->DisposeTagData(tag);
}

// --- lookups ---

namespace {

// The fields a bundle or resource file lookup answers with.
template <typename Info>
bool AnswerResFile(const Info& info, std::int32_t& crc32, std::uint32_t& size, std::string& chunk, std::int64_t& from,
                   std::vector<std::string>& tag) {
    // Overwrites every output and returns true, so a lookup that found its entry can end with this
    // call. An entry without tags answers with an empty list, which clears whatever the caller's
    // vector held.
    crc32 = info.Crc32;
    size = info.FileSize();
    chunk = info.ChunkFile;
    from = info.ChunkFrom;
    tag = info.Tags.value_or(std::vector<std::string>{});
    return true;
}

} // namespace

// Looks in the required catalogue, then the optional one, and leaves names found in neither to the
// interface's default lookup.
bool DownloadService::TryGetBundleInfo(const std::string& bundleName, std::int32_t& crc32, std::uint32_t& size,
                                       std::string& chunk, std::int64_t& from, std::vector<std::string>& tag) {
    std::shared_ptr<SubPackageBundleInfo> info;
    if (!BundleInfoContainer()->TryGetBundleInfo(bundleName, info) &&
        !OptionalTagInfoContainer()->TryGetOptionalBundleInfo(bundleName, info)) {
        // The default lookup reports whether the file is a bundle, which this signature has no
        // place for, so the value is discarded.
        bool isBundle = false;
        // The qualified name calls the base implementation directly. An unqualified call would
        // reach the override below and search both catalogues again by resource file name.
        return IDefaultSubpackageDownloadService::TryGetResFileInfo(bundleName, isBundle, crc32, size, chunk, from,
                                                                    tag);
    }
    return AnswerResFile(*info, crc32, size, chunk, from, tag);
}

bool DownloadService::TryGetResFileInfo(const std::string& resFileName, bool& isBundle, std::int32_t& crc32,
                                        std::uint32_t& size, std::string& chunk, std::int64_t& from,
                                        std::vector<std::string>& tag) {
    // Same order as the bundle lookup, but by resource file name, which can match bundles as well
    // as other files.
    SubPackageResFileInfoPtr info;
    if (!BundleInfoContainer()->TryGetResFileInfo(resFileName, info) &&
        !OptionalTagInfoContainer()->TryGetResFileInfo(resFileName, info)) {
        return IDefaultSubpackageDownloadService::TryGetResFileInfo(resFileName, isBundle, crc32, size, chunk, from,
                                                                    tag);
    }
    isBundle = info->IsBundle();
    return AnswerResFile(*info, crc32, size, chunk, from, tag);
}

// Accepts either a bundle name or a resource file name; bundle names are tried first, each time in
// the required catalogue before the optional one. False means that no catalogue knows the name and
// nothing was touched. True means the entry was handed to the records, not that the deletion
// succeeded, as failures there are just logged.
bool DownloadService::DropDamagedFile(const std::string& name) {
    SubPackageResFileInfoPtr info;
    std::shared_ptr<SubPackageBundleInfo> bundle;
    if (BundleInfoContainer()->TryGetBundleInfo(name, bundle) ||
        OptionalTagInfoContainer()->TryGetOptionalBundleInfo(name, bundle))
        info = bundle;
    else if (!BundleInfoContainer()->TryGetResFileInfo(name, info) &&
             !OptionalTagInfoContainer()->TryGetResFileInfo(name, info))
        return false;
    records->DropDamaged(info);
    return true;
}

std::unordered_map<std::string, double> DownloadService::GetTag2SizeDic(bool includeOptional) {
    // A copy, so the optional sizes added below do not end up in the catalogue's own table.
    auto sizes = BundleInfoContainer()->GetTag2Size();
    if (includeOptional) {
        auto optional = OptionalTagInfoContainer();
        // Assignment by key: a tag listed in both catalogues ends up with its optional size.
        for (const auto& tag : optional->OptionalTags)
            sizes[tag] = static_cast<double>(optional->GetTagInfoData(tag)->AllFileSize());
    }
    return sizes;
}

// The required catalogue wins if a tag is in both. An unknown tag gives 0, which a caller cannot
// tell from a tag whose files add up to nothing.
double DownloadService::GetTagSize(const std::string& tag) {
    if (catalogues->IsRequiredTag(tag))
        return BundleInfoContainer()->GetTagSize(tag);
    if (catalogues->IsOptionalTag(tag))
        return static_cast<double>(OptionalTagInfoContainer()->GetTagInfoData(tag)->AllFileSize());
    return 0;
}

// --- forwarded settings ---

void DownloadService::SetLimitSpeed(double limitSpeed) {
    // A negative value switches the limit off, while 0 leaves it on with a limit of 0. The
    // fraction is cut off: 1500.9 is passed as 1500, and 0.5 becomes a limit of 0 that is still
    // on.
    httpService->SetIsLimitSpeed(limitSpeed >= 0);
    httpService->SetLimitSpeed(static_cast<std::int64_t>(limitSpeed));
}

void DownloadService::SetCarrierDataNetworkDownloading(bool isAllowed) {
    // The HTTP service and the extractor each hold their own copy of this permission, so both must
    // be told; otherwise one would go on with the old setting.
    httpService->SetAllowCarrierDataNetworkDownload(isAllowed);
    extracter->SetAllowCarrierDataNetworkDownload(isAllowed);
}

void DownloadService::SetAllowDownloadInBackground(bool allow) {
    httpService->SetAllowDownloadInBackground(allow);
}
void DownloadService::SetSucNotificationStr(const std::string& str) {
    httpService->SetSucNotificationStr(str);
}
void DownloadService::SetFailNotificationStr(const std::string& str) {
    httpService->SetFailNotificationStr(str);
}
void DownloadService::SetKeepAliveNotificationStr(const std::string& str) {
    httpService->SetKeepAliveNotificationStr(str);
}
void DownloadService::SetKeepAliveMusicVolum(float volum) {
    httpService->SetKeepAliveMusicVolum(volum);
}
void DownloadService::SetCustomKeepAliveMusicClips(const std::string& clips) {
    httpService->SetCustomKeepAliveMusicClips(clips);
}
void DownloadService::SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                               std::int32_t g, std::int32_t b) {
    httpService->SetNotificationSmallIcon(name, type, r, g, b);
}
std::int32_t DownloadService::ShowProgressNotification(const std::string& title, const std::string& desc,
                                                       std::int32_t max, std::int32_t progress, bool indeterminate) {
    return httpService->ShowProgressNotification(title, desc, max, progress, indeterminate);
}
void DownloadService::SetNetworkStatusObseverUrls(const std::string& urls) {
    httpService->SetNetworkStatusObseverUrls(urls);
}
void DownloadService::TryCheckNotificationPermission(std::function<void(bool)> callback) {
    httpService->TryCheckNotificationPermission(std::move(callback));
}
void DownloadService::JumpNotificationPermissionSetting() {
    httpService->JumpNotificationPermissionSetting();
}

// Gives the HTTP service the hosts of the remote URLs on iOS. On other platforms it returns early
// and leaves the current value alone.
void DownloadService::UpdateNetworkStatusObseverUrls() {
    if (Platform::Application::GetPlatform() != Platform::RuntimePlatform::IPhonePlayer)
        return;
    std::string joined;
    for (const auto& url : AssetsBridge::GetRemoteURL()) {
        // Puts the separator between hosts and not in front: hosts a and b give "a;b", a single
        // host gives "a". Repeated hosts are not merged.
        if (!joined.empty())
            joined += ";";
        joined += HostOf(url);
    }
    Platform::Log::Info(std::string(kObserverUpdate) + joined);
    // Sets the same HTTP setting as SetNetworkStatusObseverUrls. An empty URL list still passes on
    // an empty string.
    httpService->SetNetworkStatusObseverUrls(joined);
}

} // namespace Vorex::Framework::Asset::Subpackage
