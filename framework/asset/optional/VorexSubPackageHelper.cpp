/*
 * Turns a list of wanted optional tags into downloads and a deletion sliced over frames, both run
 * through a replaceable provider. A sync sorts the tags by state, starts the downloads, then hands
 * the unwanted tags to a coroutine that collects file paths and removes them one by one. The two
 * sides meet in shared sets: tags being downloaded are kept out of deletions, and the names under
 * deletion let a load or download raise a flag the coroutine tests before its next file. Download
 * progress returns through OnProgress, which picks the handler list by the first tag.
 */
#include "framework/asset/optional/VorexSubPackageHelper.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/optional/DefaultAssetDeleteHelperProvider.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset {

namespace {

// A function-local static is built on first use, so the slot is ready even when called during
// static initialisation.
std::unique_ptr<VorexSubPackageHelper>& Slot() {
    static std::unique_ptr<VorexSubPackageHelper> instance;
    return instance;
}

const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkAsset, "VorexSubPackageHelper",
                                     [] { VorexSubPackageHelper::ResetForTests(); });

bool Contains(const std::set<std::string>& set, const std::string& value) {
    return set.find(value) != set.end();
}

// A save path must resolve inside the writable root; anything else would delete outside the game's own files.
bool UnderWritableRoot(const std::string& path) {
    // weakly_canonical resolves links and ".." but accepts a path whose tail does not exist. With
    // root /data/game, /data/game/a/b gives "a/b" and passes, /data/other gives "../other" and
    // fails, and the root itself gives "." and fails. A path that cannot be resolved counts as
    // outside.
    std::error_code ec;
    const auto root = std::filesystem::weakly_canonical(Core::FileSystem::OuterPackage::GetRootPath(), ec);
    if (ec)
        return false;
    const auto target = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        return false;
    auto rel = target.lexically_relative(root);
    return !rel.empty() && *rel.begin() != ".." && rel.is_relative() && rel != ".";
}

} // namespace

VorexSubPackageHelper& VorexSubPackageHelper::Instance() {
    (void)kResetRegistered;
    auto& slot = Slot();
    // Made on first use and again after ResetForTests has emptied the slot. The constructor is
    // private, hence the plain new.
    if (!slot)
        slot.reset(new VorexSubPackageHelper());
    return *slot;
}

void VorexSubPackageHelper::ResetForTests() {
    Slot().reset();
    DefaultAssetDeleteHelperProvider::ResetForTests();
}

VorexSubPackageHelper::VorexSubPackageHelper() {
    _isOpened = InitSettings();
}

// Deletion needs the AssetBundle loader with subpackages on. Each unmet condition logs its own
// message and returns false; the constructor keeps the result in _isOpened, which gates sync,
// optional downloads and deletion.
bool VorexSubPackageHelper::InitSettings() {
    auto setting = AssetManagerSetting::LoadSetting();
    if (!setting) {
        Platform::Log::Error(kLoadSettingFailed);
        return false;
    }
    if (setting->assetLoaderType != AssetLoaderType::AssetBundle) {
        Platform::Log::Error(std::string(kWrongLoaderType) + AssetDumpHelper::LoaderTypeName(setting->assetLoaderType) +
                             kWrongLoaderTypeEnd);
        return false;
    }
    if (!setting->bundleLoaderSetting || !setting->bundleLoaderSetting->useSubPackage) {
        Platform::Log::Error(kSubPackageDisabled);
        return false;
    }
    // Starts with an empty buffer, dropping any text not yet written to the history file.
    if (setting->bundleLoaderSetting->enableAssetsDeleteLog)
        _deleteAssetsStringBuilder = std::string();
    EnableLog = setting->bundleLoaderSetting->enableAssetsDeleteLog;
    return true;
}

// Restores the frame budget and access-time span and drops the cached tag set, so the next use
// asks the provider again. Handlers, the provider and a running deletion are left as they are.
void VorexSubPackageHelper::Reset() {
    __allOptionalTags.reset();
    _deleteTimeLimitInAFrame = DeleteTimeLimitInAFrameDefaultValue;
    _dateSpanToDelete = std::chrono::nanoseconds{0};
}

void VorexSubPackageHelper::SetDeleteLimitInAFrame(float limit) {
    // Negative limits become 0, which the deletion routine reads as one file per frame.
    _deleteTimeLimitInAFrame = limit <= 0 ? 0.0f : limit;
}

void VorexSubPackageHelper::SetDeleteTimeSpan(std::chrono::nanoseconds ts) {
    // A negative span is ignored and the previous one stays.
    if (ts.count() >= 0)
        _dateSpanToDelete = ts;
}

IOptionalPackageHelperProvider& VorexSubPackageHelper::GetProvider() {
    return _provider ? *_provider : DefaultAssetDeleteHelperProvider::Instance();
}

void VorexSubPackageHelper::SetProvider(std::shared_ptr<IOptionalPackageHelperProvider> provider) {
    // Null goes back to the default provider. The cached tag set is not touched here; Reset drops
    // it.
    _provider = std::move(provider);
}

// Handlers may be added and removed from any thread; the main thread walks a copy taken under the same lock.
template <typename List, typename Cb> static int AddHandler(std::mutex& lock, List& list, int& nextId, Cb cb) {
    std::lock_guard guard(lock);
    // Ids start at 1 and come from one counter for all three lists, so an id is never shared
    // between lists. The id is read for the return while the lock is still held.
    list.emplace_back(++nextId, std::move(cb));
    return nextId;
}

template <typename List> static void RemoveHandler(std::mutex& lock, List& list, int id) {
    std::lock_guard guard(lock);
    // An unknown id, or one already removed, changes nothing.
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

// Callers run the handlers after the lock is released, so a handler may register or unregister
// without deadlock. One removed during the walk is still called from the copy.
template <typename List> static List CopyHandlers(std::mutex& lock, const List& list) {
    std::lock_guard guard(lock);
    return list;
}

int VorexSubPackageHelper::RegisterRequiredPackageDownloadCallback(RequiredProgress cb) {
    return AddHandler(_eventLock, _onRequiredDownloadProgress, _nextId, std::move(cb));
}
void VorexSubPackageHelper::UnregisterRequiredPackageDownloadCallback(int id) {
    RemoveHandler(_eventLock, _onRequiredDownloadProgress, id);
}
int VorexSubPackageHelper::RegisterOptionalPackageDownloadCallback(OptionalProgress cb) {
    return AddHandler(_eventLock, _onOptionalDownloadProgress, _nextId, std::move(cb));
}
void VorexSubPackageHelper::UnregisterOptionalPackageDownloadCallback(int id) {
    RemoveHandler(_eventLock, _onOptionalDownloadProgress, id);
}
int VorexSubPackageHelper::RegisterDeleteExceptionCallback(DeleteException cb) {
    return AddHandler(_eventLock, _onDeleteException, _nextId, std::move(cb));
}
void VorexSubPackageHelper::UnregisterDeleteExceptionCallback(int id) {
    RemoveHandler(_eventLock, _onDeleteException, id);
}

void VorexSubPackageHelper::RegisterLog(std::function<void(const std::string&)> logFunc) {
    // An empty function is ignored and keeps the current one; UnregisterLog is the way to clear
    // it.
    if (logFunc)
        _logFunc = std::move(logFunc);
}

void VorexSubPackageHelper::UnregisterLog() {
    _logFunc = nullptr;
}

void VorexSubPackageHelper::Log(const std::string& msg) {
    // With logging off the message is dropped, not kept for later. With it on, the line goes to
    // the buffer that CleanupDeletingState writes out, and to the callback if one is set.
    if (!EnableLog)
        return;
    const std::string line = kLogPrefix + msg;
    if (!_deleteAssetsStringBuilder)
        _deleteAssetsStringBuilder = std::string();
    *_deleteAssetsStringBuilder += line + "\n";
    if (_logFunc)
        _logFunc(line);
}

const std::set<std::string>& VorexSubPackageHelper::AllOptionalTags() {
    // Asked of the provider once and kept until Reset. A null answer is kept too, as an empty set,
    // so it is not asked again.
    if (!__allOptionalTags) {
        auto tags = GetProvider().GetAllOptionalTags();
        __allOptionalTags = tags ? std::set<std::string>(tags->begin(), tags->end()) : std::set<std::string>();
    }
    return *__allOptionalTags;
}

void VorexSubPackageHelper::RaiseDeleteException(const std::exception& e) {
    const auto handlers = CopyHandlers(_eventLock, _onDeleteException); // a handler may unregister itself
    for (const auto& [id, cb] : handlers)
        cb(e);
}

bool VorexSubPackageHelper::SyncAllOptionalPackage() {
    return SyncOptionalPackage(GetProvider().GetAllOptionalTags());
}

// Say a is needed and in Process, b is Complete but not needed, and c is None and not needed: a is
// downloaded, b deleted, c left alone. Needed tags that are not optional ones are passed over.
bool VorexSubPackageHelper::SyncOptionalPackage(const std::optional<std::vector<std::string>>& tagsNeeded) {
    if (!_isOpened)
        return false;
    // Null means there is nothing to compare and counts as success. An empty list is different: it
    // makes every tag with a state other than None a candidate for deletion.
    if (!tagsNeeded)
        return true;
    const std::set<std::string> needed(tagsNeeded->begin(), tagsNeeded->end());
    std::vector<std::string> toDownload, toDelete;
    auto& provider = GetProvider();
    for (const auto& tag : AllOptionalTags()) {
        const auto state = provider.GetOptionalTagState(tag);
        if (Contains(needed, tag)) {
            if (state != OptionalTagState::Complete)
                toDownload.push_back(tag);
        } else if (state != OptionalTagState::None) {
            // This includes tags in state Delete, so a deletion that was broken off is picked up
            // again by the next sync.
            toDelete.push_back(tag);
        }
    }
    // Downloads go first so that they can flag a running deletion of the same tags. The same tags
    // are then passed as reserved: a file they share with an unneeded tag is spared even while
    // their own state still reads None.
    DownloadOptionalPackages(toDownload);
    StartDeleting(toDelete, std::set<std::string>(toDownload.begin(), toDownload.end()));
    return true;
}

// A refusal reaches the exception handlers as well as the return value. True means the routine was
// handed over, not that files are gone.
bool VorexSubPackageHelper::StartDeleting(std::vector<std::string> tags,
                                          std::optional<std::set<std::string>> reserved) {
    if (_deleting) {
        RaiseDeleteException(std::runtime_error(kAnotherDeleting));
        return false;
    }
    GetProvider().StartRoutine(RoutineDeleteOptionalPackages(std::move(tags), std::move(reserved)));
    return true;
}

bool VorexSubPackageHelper::DownloadOptionalPackages(const std::optional<std::vector<std::string>>& tags) {
    if (!tags || tags->empty() || !_isOpened)
        return false;
    auto& provider = GetProvider();
    for (const auto& tag : *tags)
        if (!Contains(AllOptionalTags(), tag))
            Platform::Log::Error(kInvalidTagBegin + tag + kInvalidTagEnd);
    for (const auto& tag : *tags) {
        // Complete tags are not marked as downloading, yet they stay in the list given to the
        // provider.
        if (provider.GetOptionalTagState(tag) == OptionalTagState::Complete)
            continue;
        _downloadingOptionalTags.insert(tag);
        // _tagsToDeleted is emptied at clean-up, so a tag can match only while a deletion is under
        // way. The routine notices the flag before its next file.
        if (Contains(_tagsToDeleted, tag) || _filesToDeleted.count(tag))
            _breakDeleting = true;
    }
    provider.DownloadSubpackageBundles(
        [this](double current, double total, double speed, SubpackageState state, SubpackageError error,
               const std::vector<std::string>& batch) { OnProgress(current, total, speed, state, error, batch); },
        *tags);
    return true;
}

void VorexSubPackageHelper::DownloadRequiredPackagesInBackground(double speed, const std::vector<std::string>& tags) {
    // Goes straight to the asset manager, not through the provider, but reports through the same
    // OnProgress.
    AssetManager::DownloadSubpackageInBackground(
        speed,
        [this](double current, double total, double s, SubpackageState state, SubpackageError error,
               const std::vector<std::string>& batch) { OnProgress(current, total, s, state, error, batch); },
        tags);
}

void VorexSubPackageHelper::DownloadAllOptionalPackagesInBackground(double speed) {
    auto tags = GetProvider().GetAllOptionalTags();
    DownloadRequiredPackagesInBackground(speed, tags ? *tags : std::vector<std::string>());
}

void VorexSubPackageHelper::OnProgress(double current, double total, double speed, SubpackageState state,
                                       SubpackageError error, const std::vector<std::string>& tags) {
    // The first tag decides where the report goes, so an empty batch cannot be routed, and front()
    // on it would be undefined.
    if (tags.empty()) {
        Platform::Log::Error(kNoTags);
        return;
    }
    const auto& first = tags.front();
    if (Contains(AllOptionalTags(), first)) {
        const auto handlers = CopyHandlers(_eventLock, _onOptionalDownloadProgress);
        for (const auto& [id, cb] : handlers)
            cb(current, total, speed, state, error, first);
        // The download has ended, well or not, so the tag may be deleted again. This comes after
        // the handlers: one that asks to delete the tag from inside its callback still finds it
        // marked, and the tag is filtered out.
        if (state == SubpackageState::DownloadingError || state == SubpackageState::Abort ||
            state == SubpackageState::Complete)
            _downloadingOptionalTags.erase(first);
    } else {
        const auto handlers = CopyHandlers(_eventLock, _onRequiredDownloadProgress);
        for (const auto& [id, cb] : handlers)
            cb(current, total, speed, state, error);
    }
}

bool VorexSubPackageHelper::DeleteOptionalPackages(const std::optional<std::vector<std::string>>& tagsToDelete) {
    if (!_isOpened)
        return false;
    // A missing list is a failure of the caller: report it and leave any running deletion alone.
    if (!tagsToDelete)
        return false;
    std::vector<std::string> kept;
    // Tags being downloaded are dropped one by one here, because the routine gives up the whole
    // list when it meets one. With b downloading, {a, b} becomes {a}. If nothing remains, the
    // routine ends at once and the call still returns true.
    for (const auto& tag : *tagsToDelete)
        if (!Contains(_downloadingOptionalTags, tag))
            kept.push_back(tag);
    return StartDeleting(std::move(kept), std::nullopt);
}

void VorexSubPackageHelper::CheckAndStopDeleteing(const std::string& asset) {
    // The asset must be given by its resource name, as the set holds ResName values and not save
    // paths.
    if (_filesToDeleted.count(asset))
        _breakDeleting = true;
}

bool VorexSubPackageHelper::IsFileReachDeleteLimitTime(const std::string& filePath) const {
    // A file that cannot be examined counts as not yet due, so it is kept. With a span of one
    // hour, a file last read two hours ago is due and one read 30 minutes ago is not. The result
    // depends on the file system recording access times.
    struct stat st {};
    if (::stat(filePath.c_str(), &st) != 0)
        return false;
    const auto accessed =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_atim.tv_sec) + std::chrono::nanoseconds(st.st_atim.tv_nsec)));
    return std::chrono::system_clock::now() - accessed > _dateSpanToDelete;
}

void VorexSubPackageHelper::CleanupDeletingState() {
    // The state is cleared before the log is written, so a failed write cannot leave the helper
    // marked as deleting.
    _breakDeleting = false;
    _deleting = false;
    _filesToDeleted.clear();
    _tagsToDeleted.clear();
    if (!EnableLog || !_deleteAssetsStringBuilder)
        return;
    try {
        const auto path = Core::FileSystem::OuterPackage::GetRealPath(VorexDeleteAssetsLog);
        std::ofstream out(path, std::ios::app | std::ios::binary);
        out << *_deleteAssetsStringBuilder;
        // Flushed before the check so that a late write error shows. On failure the buffer keeps
        // its text and the next clean-up tries again.
        out.flush();
        if (!out)
            throw std::runtime_error("cannot write " + path);
        // Each line goes to the file once: what was appended leaves the buffer.
        _deleteAssetsStringBuilder->clear();
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kHistoryFailed) + e.what());
    }
}

// Fills two parallel results: save paths for the routine to remove, and resource names for
// CheckAndStopDeleteing to match. Tags with a file spared for recent use are reported separately.
// No tag state is changed here.
void VorexSubPackageHelper::CollectFilePathToDelete(const std::vector<std::string>& tags2Delete,
                                                    const std::optional<std::set<std::string>>& tagsReserved,
                                                    std::vector<std::string>& resFilePaths2Delete,
                                                    std::unordered_set<std::string>& files2Delete,
                                                    std::set<std::string>& tagHasFileReserved) {
    auto& p = GetProvider();
    for (const auto& tag : tags2Delete) {
        if (!Contains(AllOptionalTags(), tag))
            continue;
        const auto state = p.GetOptionalTagState(tag);
        const auto records = p.GetResFilesInTag(tag);
        if (records) {
            for (const auto& record : *records) {
                if (!record)
                    continue;
                // Without a tag list it is unknown who else uses the file, so it stays.
                const auto tags = p.GetResFileTags(record->ResName);
                if (!tags)
                    continue;
                // A file of one tag may go. A shared one may go when each other tag is in state
                // None and not reserved: for tag a and a file in {a, b}, b being Complete or about
                // to be downloaded keeps it.
                bool mayGo = tags->size() < 2 || std::all_of(tags->begin(), tags->end(), [&](const std::string& t) {
                                 return t == tag || ((!tagsReserved || !Contains(*tagsReserved, t)) &&
                                                     p.GetOptionalTagState(t) == OptionalTagState::None);
                             });
                if (!mayGo || p.IsInInner(*record) || p.IsInCache(*record))
                    continue;
                // The access-time check applies to tags in state Process; files of tags in other
                // states are not held back by it.
                if (state == OptionalTagState::Process && p.EnableAccessTimeCheck() &&
                    !IsFileReachDeleteLimitTime(p.GetSavePath(*record))) {
                    // One recent file is enough for the whole tag to keep its present state,
                    // though its other files may still be deleted. A later sync then finds the tag
                    // again.
                    tagHasFileReserved.insert(tag);
                    continue;
                }
                resFilePaths2Delete.push_back(p.GetSavePath(*record));
                files2Delete.insert(record->ResName);
            }
        }
        p.DisposeTagData(tag);
    }
}

// The lists are taken by value because the coroutine frame must own them across frames, after the
// caller's copies are gone.
Platform::Routine
VorexSubPackageHelper::RoutineDeleteOptionalPackages(std::vector<std::string> tagsToDelete,
                                                     std::optional<std::set<std::string>> tagsReserved) {
    if (tagsToDelete.empty())
        co_return;
    // Checked again because a download may have begun between the request and the first run. One
    // such tag cancels the whole list.
    for (const auto& tag : tagsToDelete)
        if (Contains(_downloadingOptionalTags, tag)) {
            CleanupDeletingState();
            co_return;
        }
    // Set before anything is collected, so that StartDeleting refuses a second deletion from here
    // on.
    _deleting = true;
    _tagsToDeleted = std::set<std::string>(tagsToDelete.begin(), tagsToDelete.end());
    std::vector<std::string> paths;
    std::set<std::string> tagHasFileReserved;
    _filesToDeleted.clear();
    auto& provider = GetProvider();
    try {
        CollectFilePathToDelete(tagsToDelete, tagsReserved, paths, _filesToDeleted, tagHasFileReserved);
        // Tags are marked Delete before the first file goes. If the work stops halfway they read
        // neither Complete nor None, and a later sync handles them again.
        for (const auto& tag : tagsToDelete)
            if (!Contains(tagHasFileReserved, tag))
                provider.ChangeTagState(tag, OptionalTagState::Delete);
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        RaiseDeleteException(e);
        CleanupDeletingState();
        co_return;
    }
    _deleteTimeStartInAFrame = Platform::Time::RealtimeSinceStartup();
    for (std::size_t index = 0; index < paths.size();) {
        // Tested before each file, since loads and downloads can run while the routine is
        // suspended.
        if (_breakDeleting) {
            RaiseDeleteException(std::runtime_error(kBreakByLoading));
            break;
        }
        const auto& path = paths[index];
        try {
            // A refused path is logged and skipped; the remaining files are still handled.
            if (UnderWritableRoot(path))
                provider.Delete(path);
            else
                Platform::Log::Error(kOutsideRoot + path);
        } catch (const std::exception& e) {
            RaiseDeleteException(e);
            // Stops the tags from being set to None below, as some of their files remain.
            _breakDeleting = true;
            Platform::Log::Error(e.what());
            break;
        }
        ++index;
        const double now = Platform::Time::RealtimeSinceStartup();
        // A budget of 0 means one file per frame, also where the clock stands still within a frame.
        if (_deleteTimeLimitInAFrame <= 0 || now - _deleteTimeStartInAFrame > _deleteTimeLimitInAFrame) {
            _deleteTimeStartInAFrame = now;
            co_yield nullptr;
            // The next slice begins when the frame resumes it, not when the last one gave up.
            _deleteTimeStartInAFrame = Platform::Time::RealtimeSinceStartup();
        }
    }
    // Only an unbroken run sets the tags to None. After a break they stay in Delete, and tags with
    // a spared file keep the state they had.
    if (!_breakDeleting)
        for (const auto& tag : tagsToDelete)
            if (!Contains(tagHasFileReserved, tag))
                provider.ChangeTagState(tag, OptionalTagState::None);
    CleanupDeletingState();
}

} // namespace Vorex::Framework::Asset
