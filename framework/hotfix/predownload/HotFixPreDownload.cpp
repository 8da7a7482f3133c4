/*
 * Downloads a list of patch packages one after another, driven by a state that Update checks at
 * intervals. Init fills the list and Run checks the disk space and sets WaitingToDownload; from
 * there Update starts the download, parks it on carrier data or retries after an error. The
 * downloader reports on its own thread, so its result is posted to the main thread, where
 * OnDownloadFinish moves index to the next package or finishes. m_generation ties each result to
 * the downloader it came from, so that a dropped one has no late effect.
 */
#include "framework/hotfix/predownload/HotFixPreDownload.h"

#include <exception>
#include <utility>

#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/HttpBridge.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/service/http/IDefaultHttpDownloader.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Hotfix {

namespace Http = Core::Service::Http;
using Platform::NetworkReachability;

namespace {

// Main thread only.
std::weak_ptr<HotFixPreDownload> s_instance;

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHotfix, "HotFixPreDownload", [] { s_instance.reset(); });

} // namespace

HotFixPreDownload& HotFixPreDownload::Instance() {
    auto instance = s_instance.lock();
    // s_instance does not own the component. IsDestroyed is tested as well, because a reference
    // held elsewhere can keep a destroyed component's memory alive, and lock would still succeed.
    if (!instance || instance->IsDestroyed()) {
        auto sceneObject = Platform::SceneObject::Create(kSceneObjectName);
        Platform::Object::DontDestroyOnLoad(sceneObject);
        instance = sceneObject->AddComponent<HotFixPreDownload>();
        s_instance = instance;
    }
    return *instance;
}

void HotFixPreDownload::Init(const std::vector<HFPatchConfigData>& patchDatas, const HotfixLocalConfig& config,
                             std::vector<std::string> urls) {
    index = 0;
    state = PreDownloadState::Inited;
    localConfig = config;
    serverUrls = std::move(urls);
    downloader.reset();
    // One budget for the whole list: it is not refilled when the next package starts.
    retriesLeft = kRetries;
    packages.emplace();
    Add(patchDatas);
}

void HotFixPreDownload::Add(const std::vector<HFPatchConfigData>& patchDatas) {
    if (!packages)
        packages.emplace();
    for (const HFPatchConfigData& data : patchDatas)
        for (const HFPackagePatchInfo& package : data.AllPackagePatchInfos())
            packages->push_back(package);
}

bool HotFixPreDownload::Run() {
    std::int64_t need = 0;
    if (packages)
        for (const HFPackagePatchInfo& package : *packages)
            need += package.GetNeedDownloadSize();
    // Equal counts as too little: a need of 500 bytes with 500 free returns false and leaves the
    // state as it was. On success nothing is downloaded yet; Update starts it at a later check.
    if (need >= Vorex::Framework::DiskUtilsBridge::CheckAvailableSpaceBytes())
        return false;
    state = PreDownloadState::WaitingToDownload;
    return true;
}

// The list and index are kept, so a later Run begins again with the package that was interrupted.
void HotFixPreDownload::StopDownload() {
    const PreDownloadState now = state.load();
    if (now == PreDownloadState::None || now == PreDownloadState::Finish)
        return;
    state = PreDownloadState::None;
    DropDownloader();
}

void HotFixPreDownload::PauseDownload() {
    const PreDownloadState now = state.load();
    if (now == PreDownloadState::None || now == PreDownloadState::Finish)
        return;
    state = PreDownloadState::Pause;
    DropDownloader();
}

void HotFixPreDownload::ResumeDownload() {
    if (state.load() == PreDownloadState::Pause)
        state = PreDownloadState::WaitingToDownload;
}

// True for every state but None and Finish, so an initialised, paused, waiting or failed download
// counts too.
bool HotFixPreDownload::IsDownloading() const {
    const PreDownloadState now = state.load();
    return now != PreDownloadState::None && now != PreDownloadState::Finish;
}

bool HotFixPreDownload::IsPause() const {
    return state.load() != PreDownloadState::Pause;
}

std::vector<std::string> HotFixPreDownload::GetDownloadingVersions() const {
    std::vector<std::string> versions;
    if (!IsDownloading() || !packages)
        return versions;
    // Lists the whole series, including packages before index that are already done.
    for (const HFPackagePatchInfo& package : *packages)
        versions.push_back(package.TargetVersion());
    return versions;
}

bool HotFixPreDownload::CanUseNetwork() const {
    const NetworkReachability net = Platform::Application::InternetReachability();
    return net == NetworkReachability::ReachableViaLocalAreaNetwork ||
           (net == NetworkReachability::ReachableViaCarrierDataNetwork && localConfig &&
            localConfig->allowPreDownloadOnCarrierDataNetwork);
}

void HotFixPreDownload::Update() {
    const PreDownloadState now = state.load();
    if (now == PreDownloadState::None || now == PreDownloadState::Finish || now == PreDownloadState::Pause)
        return;
    timer += Platform::Time::DeltaTime();
    if (timer < kCheckInterval)
        return;
    timer = 0;
    const NetworkReachability net = Platform::Application::InternetReachability();
    const bool carrierAllowed = localConfig && localConfig->allowPreDownloadOnCarrierDataNetwork;
    switch (now) {
    case PreDownloadState::WaitingToDownload:
        if (CanUseNetwork())
            StartDownload();
        break;
    case PreDownloadState::Downloading:
        // Only carrier data without permission parks the download. With no network at all the
        // state stays Downloading until the downloader reports its result.
        if (!carrierAllowed && net == NetworkReachability::ReachableViaCarrierDataNetwork) {
            state = PreDownloadState::WaitLocalAreaNetwork;
            DropDownloader();
        }
        break;
    case PreDownloadState::WaitLocalAreaNetwork:
        // Carrier data need not be considered here: this state is entered only when it is not
        // allowed, and the setting does not change while the series runs.
        if (net == NetworkReachability::ReachableViaLocalAreaNetwork)
            StartDownload();
        break;
    case PreDownloadState::DownloadError: {
        if (!CanUseNetwork())
            break;
        const Http::ErrorType error = downloader ? downloader->TopPriorityError() : Http::ErrorType::Exception;
        switch (error) {
        case Http::ErrorType::NetError:
            StartDownload(); // the network came back: no retry used
            break;
        case Http::ErrorType::Exception:
        case Http::ErrorType::IOException:
        case Http::ErrorType::CombineFile:
        case Http::ErrorType::MissingFile:
        case Http::ErrorType::HardDiskFull:
        case Http::ErrorType::CheckFail:
            // With retriesLeft at 1, this error lowers it to 0 and starts once more; the next such
            // error gives up and clears the series.
            if (retriesLeft < 1) {
                state = PreDownloadState::None;
                Clear();
            } else {
                --retriesLeft;
                StartDownload();
            }
            break;
        // Other error values leave the state at DownloadError, so the next check looks at it
        // again.
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void HotFixPreDownload::StartDownload() {
    if (!packages || index >= packages->size())
        return;
    // After an error the downloader still exists and is started again, under the same generation.
    // A new one is built only for a new package or after a drop.
    if (!downloader) {
        const HFPackagePatchInfo& package = (*packages)[index];
        // Expires with this object, so a posted result that arrives too late is dropped before it
        // touches any member.
        const std::weak_ptr<bool> alive = m_alive;
        const std::uint64_t generation = ++m_generation;
        downloader = Core::Service::ServiceFactory::GetDefaultHttpDownloaderSingle(
            package.GetUrls(serverUrls), -1, {package.GetPatchSavePath()}, 0, package.GetPatchSize() - 1,
            package.GetPatchMd5(), 0, 1, true, [this, alive, generation](bool success) {
                // On the downloader's thread: the handling runs on the main thread, where the checks run. After
                // quit there is no main thread to hand over to.
                if (Core::VorexCore::IsApplicationQuit())
                    return;
                try {
                    Core::VorexCore::Instance().AddMainThreadTask([this, alive, generation, success] {
                        // A downloader dropped since (paused, waiting for Wi-Fi, stopped) ends without effect.
                        if (alive.lock() && generation == m_generation)
                            OnDownloadFinish(success);
                    });
                } catch (const std::exception& e) {
                    Platform::Log::Exception(e); // nothing may leave the downloader's thread
                }
            });
        downloader->SetAllowDownloadInBackground(true);
        downloader->SetAllowCarrierDataNetworkDownload(localConfig &&
                                                       localConfig->allowPreDownloadOnCarrierDataNetwork);
    }
    // Set again at each start, with 0 when there is no config. The cast comes before the
    // multiplication: a limit of 3000000 gives 3072000000, which would not fit in a signed 32-bit
    // integer.
    Core::Service::HttpBridge::SetLimitSpeed(
        static_cast<std::int64_t>(localConfig ? localConfig->preDownloadSpeedLimit : 0) * 1024);
    // Set before the start, because OnDownloadFinish ignores a result that arrives in any other
    // state.
    state = PreDownloadState::Downloading;
    downloader->StartDownLoad();
}

// Raising the generation cancels results already posted. If the dropped downloader carried 4,
// m_generation becomes 5, its result no longer matches, and the next downloader gets 6.
void HotFixPreDownload::DropDownloader() {
    if (!downloader)
        return;
    downloader->Abort();
    downloader->Dispose();
    downloader.reset();
    ++m_generation;
}

void HotFixPreDownload::OnDownloadFinish(bool success) {
    if (state.load() != PreDownloadState::Downloading)
        return;
    // The downloader is kept here: Update asks it for the error and may start it again.
    if (!success) {
        state = PreDownloadState::DownloadError;
        return;
    }
    // With two packages, the first success moves index from 0 to 1 and starts the second; the next
    // moves it to 2, which equals the size, and the series finishes.
    ++index;
    if (packages && index < packages->size()) {
        // A downloader is bound to one package's URLs, save path and MD5. Without the drop,
        // StartDownload would reuse the old one for the new package.
        DropDownloader();
        StartDownload();
        return;
    }
    state = PreDownloadState::Finish;
    Clear();
}

// Leaves state alone, so callers set None or Finish first. A further series needs Init, since the
// URLs and config are gone as well.
void HotFixPreDownload::Clear() {
    packages.reset();
    localConfig.reset();
    serverUrls.clear();
    DropDownloader();
}

void HotFixPreDownload::OnApplicationQuit() {
    // Comes before StopDownload, so the switch is already set when the downloader is aborted.
    Core::Service::HttpBridge::SetInvokeCallback(false);
    StopDownload();
}

} // namespace Vorex::Framework::Hotfix
