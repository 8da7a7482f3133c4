/*
 * Loads a bundle as a small state machine that moves on when it is polled. Init chooses the route,
 * opening a local file at once or asking for a download, and CheckSelfIsDone takes the later
 * steps; IsDone calls it on the task and then on the dependencies it collects. The download
 * callback only records the outcome, and the file is opened by a later poll on the main thread.
 * Callbacks and queued notices reach the task through the shared Alive block, which ReSet and the
 * destructor detach. ReSet followed by Init readies the same object for another bundle.
 */
#include "framework/asset/bundle/AssetBundleLoadTask.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/MainThread.h"
#include "platform/io/FileSystem.h"

namespace Vorex::Framework::Asset {

namespace {

using Core::Service::Http::ErrorType;

// The scratch set of IsRemoteLoading's top-level calls, shared by every task (main thread only).
std::unordered_set<std::string>& CheckedSet() {
    // The set has no lock, so the thread is checked on each access, before the reference is handed
    // out.
    Platform::RequireMainThread("AssetBundleLoadTask::IsRemoteLoading");
    static std::unordered_set<std::string> set;
    return set;
}

// Joins the names of the flags that are set, so a value with the IOException and NetError bits
// gives "IOException, NetError". A value that matches no entry is printed as its number.
std::string ErrorName(ErrorType error) {
    static const std::pair<ErrorType, const char*> kNames[] = {{ErrorType::Exception, "Exception"},
                                                               {ErrorType::IOException, "IOException"},
                                                               {ErrorType::NetError, "NetError"},
                                                               {ErrorType::CombineFile, "CombineFile"},
                                                               {ErrorType::MissingFile, "MissingFile"},
                                                               {ErrorType::HardDiskFull, "HardDiskFull"},
                                                               {ErrorType::CheckFail, "CheckFail"},
                                                               {ErrorType::RemoveOldFile, "RemoveOldFile"},
                                                               {ErrorType::RenameFinalFile, "RenameFinalFile"},
                                                               {ErrorType::ParamsException, "ParamsException"}};
    std::string text;
    for (const auto& [value, name] : kNames)
        if ((error & value) == value) // flags: every bit set, as the enumeration's text form lists them
            text += (text.empty() ? "" : ", ") + std::string(name);
    return text.empty() ? std::to_string(static_cast<std::int32_t>(error)) : text;
}

} // namespace

// Mind the argument order: offset is third here but last in Init. The access time switch is set
// only here, so it outlives ReSet and a later Init.
AssetBundleLoadTask::AssetBundleLoadTask(const std::string& bundleName,
                                         const std::optional<std::string>& variantBundleName, std::int32_t offset,
                                         std::shared_ptr<DownloadService> downloadService, std::int32_t priority,
                                         const std::string& assetPath, RemoteLoadObserver observer,
                                         bool allowAccessTimeModfied)
    : _allowAccessTimeModified(allowAccessTimeModfied) {
    Init(bundleName, variantBundleName, std::move(downloadService), priority, assetPath, std::move(observer), offset);
}

// Taking the lock waits for a callback that is already inside the task; one that comes later finds
// a null pointer and returns.
AssetBundleLoadTask::~AssetBundleLoadTask() {
    if (m_alive) {
        std::lock_guard lock(m_alive->mutex);
        m_alive->task = nullptr;
    }
}

// A failure to set the time is logged and the load goes on, as the time plays no part in opening
// the file.
void AssetBundleLoadTask::Touch(const std::string& path) const {
    if (!_allowAccessTimeModified || !Platform::FileSystem::Exists(path))
        return;
    try {
        Platform::FileSystem::SetLastAccessTimeNow(path);
    } catch (const std::exception& e) {
        AssetsLogger::LogError({Platform::FormatText(kAccessTimeFailed, {path, e.what()})});
    }
}

void AssetBundleLoadTask::StartLoad(const std::string& path, std::uint64_t offset,
                                    std::optional<std::int32_t> priority) {
    _createRequest = Platform::AssetBundle::LoadFromFileAsync(path, offset);
    // With no request stored, the next CheckSelfIsDone in the LoadingBundle step has nothing to
    // wait for and finishes the task without a bundle.
    if (!_createRequest) {
        AssetsLogger::LogError({Platform::FormatText(kOpenRefused, {FileName()})});
        return;
    }
    if (priority)
        _createRequest->SetPriority(*priority);
}

void AssetBundleLoadTask::Init(const std::string& bundleName, const std::optional<std::string>& variantBundleName,
                               std::shared_ptr<DownloadService> downloadService, std::int32_t priority,
                               const std::string& assetPath, RemoteLoadObserver observer, std::int32_t offset) {
    _beginTime = std::chrono::steady_clock::now();
    _bundleName = bundleName;
    _variantBundleName = variantBundleName;
    _assetPath = assetPath;
    _isDone = false;
    _bundleIsDone = false;
    _checkDoneByAssetBundle = false;
    _loadErrorType = AssetLoadErrorType::None;
    _offset = offset;
    // Each Init makes a new block. A late callback from an earlier use of this object still holds
    // the old one, which ReSet has emptied, and so cannot touch the new load.
    m_alive = std::make_shared<Alive>();
    m_alive->task = this;

    const std::string& fileName = FileName();
    std::string path;
    const bool local = AssetBundleUtils::TryGetAssetBundlePath(fileName, path);
    // Not on the device and no service to fetch it: the task is done at once, and GetAssetBundle
    // returns null.
    if (!downloadService && !local) {
        AssetsLogger::LogError({kBundleNotExist + fileName});
        _loadStep.store(static_cast<std::int32_t>(LoadStep::Done), std::memory_order_release);
        _isDone = true;
        return;
    }
    if (local) {
        if (path.empty())
            throw std::runtime_error(kNoExits + ("\"" + fileName + "\""));
        _loadStep.store(static_cast<std::int32_t>(LoadStep::LoadingBundle), std::memory_order_release);
        std::string file;
        std::uint64_t entryOffset = 0;
        // The bundle lies inside a larger file, so the two offsets add up: an entry at 4096 with
        // _offset 16 is opened at 4112. No repair service is kept on this route, as only a
        // writable copy can be dropped and fetched again.
        if (Core::FileSystem::InnerPackage::TryGetFileEntry(path, file, entryOffset)) {
            StartLoad(file, entryOffset + static_cast<std::uint64_t>(_offset), priority);
        } else {
            Touch(path);
            _repairService = std::move(downloadService);
            // The observer is only parked here. It hears of this load only if the file turns out
            // damaged and StartRemote takes over.
            _repairObserver = std::move(observer);
            StartLoad(path, static_cast<std::uint64_t>(_offset), priority);
        }
        return;
    }
    StartRemote(std::move(downloadService), std::move(observer));
}

// Reached from Init for a missing bundle and from CheckSelfIsDone for a damaged one. The reset
// drops the failed request of the second case, so that it is not taken for the new file's.
void AssetBundleLoadTask::StartRemote(std::shared_ptr<DownloadService> downloadService, RemoteLoadObserver observer) {
    const std::string& fileName = FileName();
    _createRequest.reset();
    _downloadService = std::move(downloadService);
    _remoteLoadObserver = std::move(observer);
    // The step and the flag are set before the download is requested, because the callback may run
    // at any moment after that. Set later, they could overwrite its result and leave the task
    // waiting for good.
    _loadStep.store(static_cast<std::int32_t>(LoadStep::WaitingBundle), std::memory_order_release);
    _isRemoteLoading.store(true, std::memory_order_release);
    // Handed to the download service's thread: the callback reaches this task only while it is alive.
    _downloadService->AddUrgentResDownloadTask(fileName, [alive = m_alive](const std::string& res, ErrorType error) {
        std::lock_guard lock(alive->mutex);
        if (alive->task)
            alive->task->FinishDownload(res, error);
    });
    // The call fills all of these, but only the size and the chunk name are kept, for the observer
    // and the error text.
    std::int32_t crc = 0;
    std::uint32_t size = 0;
    std::int64_t from = 0;
    std::vector<std::string> tags;
    if (_downloadService->TryGetBundleInfo(*_bundleName, crc, size, _bundleChunk, from, tags))
        _bundleSize = static_cast<std::int32_t>(size);
    else
        AssetsLogger::LogError({Platform::FormatText(kNoBundleInfo, {fileName})});
    if (_remoteLoadObserver) {
        try {
            _remoteLoadObserver(true, _assetPath, *_bundleName, _bundleSize, 0, std::nullopt);
        } catch (...) {
            // an observer's failure is not the load's
        }
    }
}

// Runs under the Alive lock when it comes through the download callback. The flag is cleared
// before the step is published, the order FinishOpenNow counts on. Success only moves the step to
// WaitToCreateBundle; the engine is not called from this thread.
void AssetBundleLoadTask::FinishDownload(const std::string&, ErrorType error) {
    try {
        _isRemoteLoading.store(false, std::memory_order_release);
        _druation = std::chrono::duration<float>(std::chrono::steady_clock::now() - _beginTime).count();
        if (error == ErrorType::None) {
            _loadStep.store(static_cast<std::int32_t>(LoadStep::WaitToCreateBundle), std::memory_order_release);
            return;
        }
        // The number is carried over unchanged, so the values of the two enumerations have to
        // agree.
        _loadErrorType = static_cast<AssetLoadErrorType>(static_cast<std::int32_t>(error));
        // An empty chunk name is read as a bundle the subpackage does not list. Otherwise bundle
        // ui in chunk c1 gives, for a NetError, "ui in Chunk:c1 download failed. HttpError:
        // NetError".
        _errorMessage = _bundleChunk.empty() ? Platform::FormatText(kNotInSubpackage, {*_bundleName})
                                             : Platform::FormatText(kChunkDownloadFailed,
                                                                    {*_bundleName, _bundleChunk, ErrorName(error)});
        AssetsLogger::LogError({*_errorMessage});
        _bundleIsDone.store(true, std::memory_order_release);
        // Published last: the main thread that sees Done sees the error fields above.
        _loadStep.store(static_cast<std::int32_t>(LoadStep::Done), std::memory_order_release);
    } catch (const std::exception& e) {
        AssetsLogger::LogError({e.what()});
    }
}

// Looks at this task alone, not at its dependencies. A downloaded file needs two calls or more:
// one starts the open and returns false, and a later one sees it finished.
bool AssetBundleLoadTask::CheckSelfIsDone(bool isCheckAssetBundle) {
    if (_isDone)
        return true;
    if (!_bundleIsDone.load(std::memory_order_acquire)) {
        switch (Step()) {
        case LoadStep::WaitingBundle:
            return false;
        case LoadStep::WaitToCreateBundle: {
            // The substitute's file when one is set: it is the file the download fetched.
            const std::string path = AssetBundleUtils::GetAssetBundlePath(FileName());
            if (Platform::FileSystem::Exists(path)) {
                Touch(path);
                StartLoad(path, static_cast<std::uint64_t>(_offset), std::nullopt);
                _loadStep.store(static_cast<std::int32_t>(LoadStep::LoadingBundle), std::memory_order_release);
                return false;
            }
            _bundleIsDone = true;
            _loadStep.store(static_cast<std::int32_t>(LoadStep::Done), std::memory_order_release);
            AssetsLogger::LogError({kFileMissingAfterDownload + path});
            return true;
        }
        default:
            // Checking by bundle asks for it, which finishes the open at once; a file that fails to open is then
            // finished without a bundle (waiting for a bundle that never comes would hold a synchronous load).
            if (_createRequest && isCheckAssetBundle)
                _createRequest->assetBundle();
            if (_createRequest && !_createRequest->IsFinished())
                return false;
            // A stored subpackage bundle that does not open as one is damaged: dropped with the ready marks that
            // vouch for it, it is fetched again, once, as a missing one is.
            if (_createRequest && !_createRequest->assetBundle() && _repairService) {
                // The service is moved out of the member before use and StartRemote does not put
                // it back, so a second failed open ends the task and cannot loop. If
                // DropDamagedFile returns false, the task finishes without a bundle.
                auto service = std::exchange(_repairService, nullptr);
                if (service->DropDamagedFile(FileName())) {
                    StartRemote(std::move(service), std::move(_repairObserver));
                    return false;
                }
            }
            // The step stays at LoadingBundle here; later calls go by _bundleIsDone and skip the
            // switch.
            _bundleIsDone = true;
        }
    }
    if (_remoteLoadObserver && !_notifiedToRemoteLoadObserver) {
        // Set before the notice is queued, so repeated polls queue it once. The queued call goes
        // through Alive, since the task may be reset or destroyed before the queue runs.
        _notifiedToRemoteLoadObserver = true;
        Core::VorexCore::Instance().AddMainThreadTask([alive = m_alive] {
            std::lock_guard lock(alive->mutex);
            if (alive->task)
                alive->task->NotifyRemoteLoadObserver();
        });
    }
    return true;
}

void AssetBundleLoadTask::NotifyRemoteLoadObserver() {
    if (!_remoteLoadObserver)
        return;
    try {
        _remoteLoadObserver(false, _assetPath, _bundleName.value_or(""), _bundleSize, _druation, _errorMessage);
    } catch (...) {
        // an observer's failure is not the load's
    }
    // Dropping the observer also frees whatever it captured.
    _remoteLoadObserver = nullptr;
}

// Collects direct and indirect dependencies, keyed by bundle name. If B and C both depend on D, D
// is added once and walked once; stopping at known names also ends the recursion when bundles
// depend on each other in a circle.
void AssetBundleLoadTask::GetDepBundleTask(
    std::unordered_map<std::string, std::shared_ptr<AssetBundleLoadTask>>& taskDict) {
    for (auto& dep : _depLoadTask) {
        if (!dep)
            continue;
        // ReSet clears the name, so a nameless task no longer stands for the dependency. Its slot
        // is emptied to let go of the pooled object.
        if (!dep->_bundleName) { // gone back to the pool
            dep = nullptr;
            continue;
        }
        if (taskDict.emplace(*dep->_bundleName, dep).second)
            dep->GetDepBundleTask(taskDict);
    }
}

bool AssetBundleLoadTask::IsDone() {
    if (_isDone)
        return true;
    try {
        if (!CheckSelfIsDone(_checkDoneByAssetBundle))
            return false;
        // An early return below leaves entries behind, so the map is emptied before it is filled
        // again.
        _taskDict.clear();
        GetDepBundleTask(_taskDict);
        for (const auto& [name, task] : _taskDict)
            if (!task->CheckSelfIsDone(_checkDoneByAssetBundle))
                return false;
        _taskDict.clear();
        _isDone = true;
        return true;
    } catch (const std::exception& e) {
        // An exception is answered as done, so a caller that polls is not held forever. _isDone
        // stays false, and the next call checks again.
        AssetsLogger::LogError({kIsDoneFailed + _bundleName.value_or(""), e.what()});
        return true;
    }
}

bool AssetBundleLoadTask::FinishOpenNow() {
    // Stays set after this call, until ReSet or Init, so later IsDone calls also finish opens at
    // once.
    SetCheckDoneByAssetBundle();
    // Each pass moves every task that is not waiting on a download on by one step at least. A task still
    // waiting once its download is no longer in flight is being published by the download's thread (the
    // step follows the flag), so the next pass sees it move.
    while (!IsDone())
        if (IsRemoteLoading())
            return false;
    return true;
}

// Asking a request for its bundle finishes an open in flight, so call this after IsDone unless
// that wait is wanted.
std::shared_ptr<Platform::AssetBundle> AssetBundleLoadTask::GetAssetBundle() {
    return _createRequest ? _createRequest->assetBundle() : nullptr;
}

float AssetBundleLoadTask::RawProgress() const {
    return _createRequest ? _createRequest->RawProgress() : 0.0f;
}

// The plain average over this task and its distinct dependencies: 1.0 here with dependencies at
// 0.5 and 0 gives 1.5 / 3 = 0.5. A task still downloading has no request and counts as 0. It uses
// the same scratch map as IsDone.
float AssetBundleLoadTask::LoadProgress() {
    _taskDict.clear();
    GetDepBundleTask(_taskDict);
    float sum = RawProgress();
    for (const auto& [name, task] : _taskDict)
        sum += task->RawProgress();
    const float result = sum / static_cast<float>(_taskDict.size() + 1);
    _taskDict.clear();
    return result;
}

bool AssetBundleLoadTask::IsRemoteLoading(std::unordered_set<std::string>* checkedSet) {
    if (!checkedSet) {
        checkedSet = &CheckedSet();
        checkedSet->clear();
    }
    // A name already in the set was visited earlier in this walk, so false here means nothing new
    // to report. This also ends circular dependencies.
    if (!checkedSet->insert(_bundleName.value_or("")).second)
        return false;
    if (_isRemoteLoading.load(std::memory_order_acquire))
        return true;
    for (const auto& dep : _depLoadTask)
        if (dep && dep->IsRemoteLoading(checkedSet))
            return true;
    return false;
}

void AssetBundleLoadTask::ReSet() {
    // The task is detached before its fields are cleared, so a running FinishDownload ends first
    // and a later one does nothing. The lock's block closes before m_alive is released, as the
    // last owner would otherwise destroy a locked mutex.
    if (m_alive) {
        std::lock_guard lock(m_alive->mutex);
        m_alive->task = nullptr;
    }
    m_alive.reset();
    _bundleName.reset();
    _variantBundleName.reset();
    _depLoadTask.clear();
    _createRequest.reset();
    _isDone = false;
    _bundleIsDone = false;
    _checkDoneByAssetBundle = false;
    _taskDict.clear();
    _loadErrorType = AssetLoadErrorType::None;
    _errorMessage.reset();
    _druation = 0;
    _assetPath.clear();
    _bundleSize = 0;
    _bundleChunk.clear();
    _remoteLoadObserver = nullptr;
    _isRemoteLoading = false;
    _downloadService.reset();
    _repairService.reset();
    _repairObserver = nullptr;
    _notifiedToRemoteLoadObserver = false;
    _offset = 0;
    _loadStep.store(static_cast<std::int32_t>(LoadStep::LoadingBundle), std::memory_order_release);
    // This goes through the thread check, so ReSet belongs on the main thread.
    CheckedSet().clear();
}

} // namespace Vorex::Framework::Asset
