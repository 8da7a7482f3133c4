// The service's construction, the catalogues and their watchdog, the level, the optional tag states and the
// settings forwarded to the HTTP service.
#include "framework/subpackage/service/DownloadService.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <type_traits>

#include "framework/core/service/ServiceFactory.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/container/detail/CatalogueEntries.h"
#include "platform/engine/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/threading/Sleeper.h"
#include "platform/threading/ThreadPool.h"
#include "platform/threading/WaitClock.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::AssetsBridge;
using Bridge::CoreBridge;

namespace {

const char* OptionalTagStateName(Core::Service::OptionalTagState value) {
    switch (value) {
    case Core::Service::OptionalTagState::None:
        return "None";
    case Core::Service::OptionalTagState::Process:
        return "Process";
    case Core::Service::OptionalTagState::Complete:
        return "Complete";
    case Core::Service::OptionalTagState::Delete:
        return "Delete";
    }
    return "None";
}

std::optional<Core::Service::OptionalTagState> ParseOptionalTagState(const std::string& text) {
    using S = Core::Service::OptionalTagState;
    for (S s : {S::None, S::Process, S::Complete, S::Delete})
        if (text == OptionalTagStateName(s))
            return s;
    return std::nullopt;
}

std::string ReadText(const std::string& path) {
    const auto bytes = Platform::FileSystem::ReadAllBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::string HostOf(const std::string& url) {
    std::string rest = url;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos)
        rest = rest.substr(scheme + 3);
    if (const auto at = rest.find('@'); at != std::string::npos && at < rest.find('/'))
        rest = rest.substr(at + 1);
    return rest.substr(0, rest.find_first_of("/:?#"));
}

} // namespace

std::int32_t DownloadService::MaxThreadLimitFor(unsigned processorCount) {
    return std::max<std::int32_t>(12, 2 * static_cast<std::int32_t>(processorCount));
}

std::int32_t DownloadService::maxThreadLimit() {
    static const std::int32_t limit = MaxThreadLimitFor(std::max(1u, std::thread::hardware_concurrency()));
    return limit;
}

DownloadService::DownloadService()
    : updateAction(this, [this] { OnUpdate(); }), lateUpdateAction(this, [this] { OnLateUpdate(); }),
      focusAction(this, [this](bool hasFocus) { OnFocus(hasFocus); }) {
    // The HTTP callbacks arrive on its threads; the destructor disposes the service before anything here goes.
    httpService = Core::Service::ServiceFactory::GetHttpDownloadService(
        [] { return AssetsBridge::GetRemoteURL(); },
        [this](const std::string& name, ErrorType e) { return OnUrgentFileDone(name, e); },
        [this](const std::string& name, ErrorType e) { return OnNormalFileDone(name, e); });
    UpdateNetworkStatusObseverUrls();
    if (CoreBridge::VFileSystem::ExistsFile(CoreBridge::VFileSystem::GetVorexSettingPath(kRecordLackingAssetsMode))) {
        recordLackingAssets = true;
        lackingAssetListPath = SettingRealPath(kLackingAssetList);
        Platform::Log::Info(kEnterRecordLackingAssetsMode);
    }
    readyTagDir = SettingRealPath(kReadyTagFolder);
    readyOptionalTagDir = SettingRealPath(kReadyOptionalTagFolder);
    requiredRecordPath = readyTagDir + "/" + kProcessedFileRecordFile;
    CoreBridge::FileUtil::EnsureFolder(requiredRecordPath);
    CoreBridge::FileUtil::EnsureFolder(readyOptionalTagDir + "/" + kProcessedFileRecordFile);
    pathPrefixHandle = httpService->SetDownloadPathPrefix(CoreBridge::OuterPackage::GetRootPath());
    watchdogSleeper = std::make_shared<Platform::Sleeper>();
    PreDownloadExtracterBase::Owner owner;
    owner.findRes = [this](const std::string& name) {
        SubPackageResFileInfoPtr info;
        if (!BundleInfoContainer()->TryGetResFileInfo(name, info))
            OptionalTagInfoContainer()->TryGetResFileInfo(name, info);
        return info;
    };
    owner.assetLevel = [this] { return AssetLevel(); };
    // Both callbacks come on the extractor's worker thread; the record takes its own lock.
    extracter = std::make_unique<PreDownloadExtracter>(
        std::move(owner), [this](const std::string& name) { RecordExtracted(name); },
        [this](const std::string& name, ExtractResult code) { OnRequestedResDone(name, code); });
}

DownloadService::~DownloadService() {
    extracter.reset();
    try {
        httpService->Dispose();
        httpService->RemoveDownloadPathPrefix(pathPrefixHandle);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    // A service dropped mid-batch (or with urgent requests pending) must not leave its frame callbacks, which
    // hold this object, on the hub's lists.
    try {
        if (!updateUnregistered)
            CoreBridge::VorexCore::UnRegisterUpdate(updateAction);
        if (lateUpdateRegistered)
            CoreBridge::VorexCore::UnRegisterLateUpdate(lateUpdateAction);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    watchdogSleeper->Wake();
    std::lock_guard lock(notifyLock);
    if (notifySleeper)
        notifySleeper->Wake();
}

std::string DownloadService::SettingRealPath(const std::string& name) {
    return CoreBridge::OuterPackage::GetRealPath(CoreBridge::VFileSystem::GetVorexSettingPath(name));
}

void DownloadService::PostToMain(std::function<void(DownloadService&)> task) {
    if (CoreBridge::VorexCore::IsApplicationQuit())
        return;
    // Hand-off to the main thread: the task runs there only while the service still lives.
    CoreBridge::VorexCore::AddMainThreadTask([weak = weak_from_this(), task = std::move(task)] {
        if (auto self = weak.lock())
            task(*self);
    });
}

// --- catalogues ---

std::string DownloadService::AssetLevel() const {
    std::lock_guard lock(catalogueLock);
    return subpackageLevel;
}

// The cached catalogue, or a new one loaded for the level (an empty one when loading gave none); its last use
// becomes now, and the watchdog runs while a catalogue is cached.
template <class Container, class Load, class ModifyTime>
std::shared_ptr<Container> DownloadService::Cached(std::shared_ptr<Container>& cached, WaitClock::time_point& lastUse,
                                                   typename Container::Clock::time_point& fileTime, Load load,
                                                   ModifyTime modifyTime) {
    std::shared_ptr<Container> catalogue;
    {
        std::lock_guard lock(catalogueLock);
        lastUse = Platform::WaitClock::Now();
        if (!cached) {
            cached = load(subpackageLevel);
            if (!cached) {
                if constexpr (std::is_constructible_v<Container, std::string>)
                    cached = std::make_shared<Container>(subpackageLevel);
                else
                    cached = std::make_shared<Container>();
            }
            fileTime = modifyTime(subpackageLevel);
        }
        catalogue = cached;
    }
    StartWatchdog();
    return catalogue;
}

std::shared_ptr<SubPackageBundleInfoContainer> DownloadService::BundleInfoContainer() {
    return Cached(bundleCatalogue, bundleCatalogueLastUse, bundleCatalogueFileTime,
                  &SubPackageBundleInfoContainer::LoadSubPackageInfo,
                  &SubPackageBundleInfoContainer::GetSubPackageInfoLastModifyTime);
}

std::shared_ptr<SubPackageOptionalTagInfoContainer> DownloadService::OptionalTagInfoContainer() {
    return Cached(optionalCatalogue, optionalCatalogueLastUse, optionalCatalogueFileTime,
                  &SubPackageOptionalTagInfoContainer::LoadSubPackageOptionalTagInfoContainer,
                  &SubPackageOptionalTagInfoContainer::GetOptionalTagInfoContainerLastModifyTime);
}

void DownloadService::StartWatchdog() {
    std::int32_t idle = 0;
    if (!watchdogRunning.compare_exchange_strong(idle, 1))
        return;
    // The loop holds the service weakly: holders of a catalogue keep theirs when the loop drops the cached one.
    Platform::ThreadPool::QueueUserWorkItem(
        [weak = weak_from_this(), sleeper = watchdogSleeper] { WatchdogLoop(weak, sleeper); });
}

void DownloadService::WatchdogLoop(std::weak_ptr<DownloadService> weak, std::shared_ptr<Platform::Sleeper> sleeper) {
    for (;;) {
        sleeper->WaitFor(kWatchdogInterval);
        auto self = weak.lock();
        if (!self)
            return;
        std::lock_guard lock(self->catalogueLock);
        const auto now = Platform::WaitClock::Now();
        if (self->bundleCatalogue && (now - self->bundleCatalogueLastUse > kCatalogueIdle ||
                                      SubPackageBundleInfoContainer::GetSubPackageInfoLastModifyTime(
                                          self->subpackageLevel) > self->bundleCatalogueFileTime))
            self->bundleCatalogue.reset();
        if (self->optionalCatalogue && (now - self->optionalCatalogueLastUse > kCatalogueIdle ||
                                        SubPackageOptionalTagInfoContainer::GetOptionalTagInfoContainerLastModifyTime(
                                            self->subpackageLevel) > self->optionalCatalogueFileTime))
            self->optionalCatalogue.reset();
        if (!self->bundleCatalogue && !self->optionalCatalogue) {
            self->watchdogRunning.store(0);
            return;
        }
    }
}

void DownloadService::DropStaleCatalogues() {
    std::lock_guard lock(catalogueLock);
    if (bundleCatalogue &&
        SubPackageBundleInfoContainer::GetSubPackageInfoLastModifyTime(subpackageLevel) > bundleCatalogueFileTime)
        bundleCatalogue.reset();
    if (optionalCatalogue && SubPackageOptionalTagInfoContainer::GetOptionalTagInfoContainerLastModifyTime(
                                 subpackageLevel) > optionalCatalogueFileTime)
        optionalCatalogue.reset();
}

void DownloadService::DropCatalogues() {
    std::lock_guard lock(catalogueLock);
    bundleCatalogue.reset();
    optionalCatalogue.reset();
}

void DownloadService::ClearBundleInfoContainer() {
    DropCatalogues();
    processedRes.Clear();
    extracter->ResetState();
}

void DownloadService::SetSubpackageLevel(const std::string& level) {
    if (level == AssetLevel())
        return;
    Pause();
    {
        std::lock_guard lock(catalogueLock);
        subpackageLevel = level;
        bundleCatalogue.reset();
        optionalCatalogue.reset();
    }
    pendingTags.clear();
    cancelledTags.clear();
    {
        std::lock_guard lock(recordLock);
        readyTagDir.clear();
    }
    processedRes.Clear();
    extracter->ResetState();
}

std::string DownloadService::ReadyTagDir() {
    const std::string level = AssetLevel();
    std::lock_guard lock(recordLock);
    if (readyTagDir.empty())
        readyTagDir =
            SettingRealPath(level.empty() ? std::string(kReadyTagFolder) : std::string(kReadyTagFolder) + "/" + level);
    return readyTagDir;
}

std::string DownloadService::AllReadyMarkPath() {
    return ReadyTagDir() + "/" + kAllTagReadyMarkFile;
}

void DownloadService::ClearSubpackageReadyTagFolder() {
    const std::string folder = SettingRealPath(kReadyTagFolder);
    if (Platform::FileSystem::DirectoryExists(folder))
        Platform::FileSystem::DeleteDirectory(folder, true);
}

std::string DownloadService::GetOptionalTagMarkFilePath(const std::string& tag) const {
    return readyOptionalTagDir + "/" + tag;
}

std::string DownloadService::GetOptionalTagMarkFileDirPath() {
    return SettingRealPath(kReadyOptionalTagFolder);
}

std::string DownloadService::OptionalRecordPath(const std::string& tag) const {
    return readyOptionalTagDir + "/" + tag + kOptionalRecordSuffix;
}

bool DownloadService::CheckTagName(const std::string& tag) {
    return detail::CheckFileNamePart(tag);
}

// --- optional tag states ---

DownloadService::OptionalTagState DownloadService::GetOptionalTagState(const std::string& tag) {
    if (!detail::IsSafeFileNamePart(tag))
        return OptionalTagState::None;
    std::lock_guard lock(optionalStateLock);
    const std::string path = GetOptionalTagMarkFilePath(tag);
    try {
        if (!Platform::FileSystem::Exists(path))
            return OptionalTagState::None;
        const std::string content = ReadText(path);
        if (content.empty())
            return OptionalTagState::None;
        if (const auto parsed = ParseOptionalTagState(content))
            return *parsed;
        Platform::Log::Error(std::string(kParseOptionalTagBegin) + tag + kParseOptionalTagMiddle + content);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    return OptionalTagState::None;
}

void DownloadService::ChangeOptionalTagState(const std::string& tag, OptionalTagState type) {
    if (!CheckTagName(tag))
        return;
    try {
        CoreBridge::FileUtil::EnsureFolder(GetOptionalTagMarkFilePath(tag));
        {
            std::lock_guard lock(optionalStateLock);
            const std::string path = GetOptionalTagMarkFilePath(tag);
            CoreBridge::FileUtil::DeleteFile(path);
            if (type != OptionalTagState::None)
                CoreBridge::FileUtil::SaveFileText(OptionalTagStateName(type), path);
        }
        std::lock_guard lock(recordLock);
        CoreBridge::FileUtil::DeleteFile(OptionalRecordPath(tag));
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

void DownloadService::OnDeleteRedundantFile() {
    for (const auto& tag : OptionalTagInfoContainer()->OptionalTags) {
        if (!detail::IsSafeFileNamePart(tag))
            continue;
        {
            std::lock_guard lock(recordLock);
            CoreBridge::FileUtil::DeleteFile(OptionalRecordPath(tag));
        }
        if (GetOptionalTagState(tag) == OptionalTagState::Complete)
            ChangeOptionalTagState(tag, OptionalTagState::Process);
    }
}

std::vector<std::string> DownloadService::GetAllOptionalTags() {
    return OptionalTagInfoContainer()->OptionalTags;
}

std::unordered_map<std::string, std::vector<std::string>> DownloadService::GetOptionalResFile2TagsDic() {
    std::unordered_map<std::string, std::vector<std::string>> result;
    for (const auto& [name, tags] : OptionalTagInfoContainer()->GetOptionalResFile2TagsDic())
        result[name] = tags ? *tags : std::vector<std::string>{};
    return result;
}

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
    crc32 = info.Crc32;
    size = info.FileSize();
    chunk = info.ChunkFile;
    from = info.ChunkFrom;
    tag = info.Tags.value_or(std::vector<std::string>{});
    return true;
}

} // namespace

bool DownloadService::TryGetBundleInfo(const std::string& bundleName, std::int32_t& crc32, std::uint32_t& size,
                                       std::string& chunk, std::int64_t& from, std::vector<std::string>& tag) {
    std::shared_ptr<SubPackageBundleInfo> info;
    if (!BundleInfoContainer()->TryGetBundleInfo(bundleName, info) &&
        !OptionalTagInfoContainer()->TryGetOptionalBundleInfo(bundleName, info)) {
        bool isBundle = false;
        return IDefaultSubpackageDownloadService::TryGetResFileInfo(bundleName, isBundle, crc32, size, chunk, from,
                                                                    tag);
    }
    return AnswerResFile(*info, crc32, size, chunk, from, tag);
}

bool DownloadService::TryGetResFileInfo(const std::string& resFileName, bool& isBundle, std::int32_t& crc32,
                                        std::uint32_t& size, std::string& chunk, std::int64_t& from,
                                        std::vector<std::string>& tag) {
    SubPackageResFileInfoPtr info;
    if (!BundleInfoContainer()->TryGetResFileInfo(resFileName, info) &&
        !OptionalTagInfoContainer()->TryGetResFileInfo(resFileName, info)) {
        return IDefaultSubpackageDownloadService::TryGetResFileInfo(resFileName, isBundle, crc32, size, chunk, from,
                                                                    tag);
    }
    isBundle = info->IsBundle();
    return AnswerResFile(*info, crc32, size, chunk, from, tag);
}

bool DownloadService::IsRequiredTag(const std::string& tag) {
    return BundleInfoContainer()->ContainsTag(tag);
}

bool DownloadService::IsOptionalTag(const std::string& tag) {
    return OptionalTagInfoContainer()->ContainsTag(tag);
}

std::unordered_map<std::string, double> DownloadService::GetTag2SizeDic(bool includeOptional) {
    auto sizes = BundleInfoContainer()->GetTag2Size();
    if (includeOptional) {
        auto optional = OptionalTagInfoContainer();
        for (const auto& tag : optional->OptionalTags)
            sizes[tag] = static_cast<double>(optional->GetTagInfoData(tag)->AllFileSize());
    }
    return sizes;
}

double DownloadService::GetTagSize(const std::string& tag) {
    if (IsRequiredTag(tag))
        return BundleInfoContainer()->GetTagSize(tag);
    if (IsOptionalTag(tag))
        return static_cast<double>(OptionalTagInfoContainer()->GetTagInfoData(tag)->AllFileSize());
    return 0;
}

// --- forwarded settings ---

void DownloadService::SetLimitSpeed(double limitSpeed) {
    httpService->SetIsLimitSpeed(limitSpeed >= 0);
    httpService->SetLimitSpeed(static_cast<std::int64_t>(limitSpeed));
}

void DownloadService::SetCarrierDataNetworkDownloading(bool isAllowed) {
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

void DownloadService::SetTagStatusObserver(TagStatusObserver observer) {
    std::lock_guard lock(planLock);
    tagStatusObserver = std::move(observer);
}

void DownloadService::UpdateNetworkStatusObseverUrls() {
    if (Platform::Application::GetPlatform() != Platform::RuntimePlatform::IPhonePlayer)
        return;
    std::string joined;
    for (const auto& url : AssetsBridge::GetRemoteURL()) {
        if (!joined.empty())
            joined += ";";
        joined += HostOf(url);
    }
    Platform::Log::Info(std::string(kObserverUpdate) + joined);
    httpService->SetNetworkStatusObseverUrls(joined);
}

} // namespace Vorex::Framework::Asset::Subpackage
