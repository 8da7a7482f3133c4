// framework/asset/optional/VorexSubPackageHelper.h
//
// Keeps the optional tags on the device in step with what the game needs: downloads needed tags that are not
// complete and deletes the files of unneeded ones, a slice per frame under a real-time budget, sparing files other
// live tags share, files in the built-in package or the bundle cache, and (with the access-time check) files used
// recently. A running deletion is broken by a load of one of its files or a download of one of its tags.
// Threads: main thread (the bundle loader's CheckAndStopDeleteing included), except the Register/Unregister calls
// of the three handler lists, which any thread may make.
#pragma once
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/asset/optional/IOptionalPackageHelperProvider.h"

namespace Vorex::Framework::Asset {

class VorexSubPackageHelper {
public:
    using SubpackageState = Core::Service::Asset::SubpackageState;
    using SubpackageError = Core::Service::Asset::SubpackageError;
    using RequiredProgress = std::function<void(double, double, double, SubpackageState, SubpackageError)>;
    using OptionalProgress =
        std::function<void(double, double, double, SubpackageState, SubpackageError, const std::string&)>;
    using DeleteException = std::function<void(const std::exception&)>;

    static constexpr const char* VorexDeleteAssetsLog = "VorexBundleDeleteHistory.txt";
    static constexpr float DeleteTimeLimitInAFrameDefaultValue = 0.1f;
    static constexpr const char* kLogPrefix = "[Vorex][AssetDeleteHelper] ";
    static constexpr const char* kLoadSettingFailed = "Load AssetManagerSetting failed";
    // Followed by the loader type's name, then kWrongLoaderTypeEnd.
    static constexpr const char* kWrongLoaderType = "DeleteAssets doesn't work in laoderType ";
    static constexpr const char* kWrongLoaderTypeEnd = ", but AssetBundle";
    static constexpr const char* kSubPackageDisabled = "DeleteAssets doesn't work when subPackage is disabled";
    static constexpr const char* kAnotherDeleting = "another deleting is running";
    static constexpr const char* kBreakByLoading = "delete is breaking by loading";
    // Followed by the error.
    static constexpr const char* kHistoryFailed = "Generate VorexDeleteAssetsLog failed with error ";
    // Around the tag.
    static constexpr const char* kInvalidTagBegin = "try to download ";
    static constexpr const char* kInvalidTagEnd = ", which is not valid optinal tag";
    static constexpr const char* kNoTags = "OnProgress failed with tags length is zero";
    // Followed by the path: a save path outside the writable root is never deleted.
    static constexpr const char* kOutsideRoot = "DeleteAssets refused a path outside the writable folder: ";

    static VorexSubPackageHelper& Instance();

    bool InitSettings();
    void Reset();
    void SetDeleteLimitInAFrame(float limit);
    void SetDeleteTimeSpan(std::chrono::nanoseconds ts);
    IOptionalPackageHelperProvider& GetProvider();
    void SetProvider(std::shared_ptr<IOptionalPackageHelperProvider> provider);

    int RegisterRequiredPackageDownloadCallback(RequiredProgress cb);
    void UnregisterRequiredPackageDownloadCallback(int id);
    int RegisterOptionalPackageDownloadCallback(OptionalProgress cb);
    void UnregisterOptionalPackageDownloadCallback(int id);
    int RegisterDeleteExceptionCallback(DeleteException cb);
    void UnregisterDeleteExceptionCallback(int id);
    void RegisterLog(std::function<void(const std::string&)> logFunc);
    void UnregisterLog();
    void Log(const std::string& msg);

    const std::set<std::string>& AllOptionalTags();

    bool SyncAllOptionalPackage();
    bool SyncOptionalPackage(const std::optional<std::vector<std::string>>& tagsNeeded);
    bool DownloadOptionalPackages(const std::optional<std::vector<std::string>>& tags);
    void DownloadRequiredPackagesInBackground(double speed, const std::vector<std::string>& tags);
    void DownloadAllOptionalPackagesInBackground(double speed);
    void OnProgress(double current, double total, double speed, SubpackageState state, SubpackageError error,
                    const std::vector<std::string>& tags);

    bool DeleteOptionalPackages(const std::optional<std::vector<std::string>>& tagsToDelete);
    void CheckAndStopDeleteing(const std::string& asset);
    bool IsFileReachDeleteLimitTime(const std::string& filePath) const;
    void CleanupDeletingState();

    bool IsOpened() const { return _isOpened; }
    bool IsDeleting() const { return _deleting; }
    float DeleteLimitInAFrame() const { return _deleteTimeLimitInAFrame; }
    bool EnableLog = false;

    // Back to a new process: a new instance is made on next use.
    static void ResetForTests();

private:
    VorexSubPackageHelper();
    Platform::Routine RoutineDeleteOptionalPackages(std::vector<std::string> tagsToDelete,
                                                    std::optional<std::set<std::string>> tagsReserved);
    void CollectFilePathToDelete(const std::vector<std::string>& tags2Delete,
                                 const std::optional<std::set<std::string>>& tagsReserved,
                                 std::vector<std::string>& resFilePaths2Delete,
                                 std::unordered_set<std::string>& files2Delete,
                                 std::set<std::string>& tagHasFileReserved);
    // Starts the deletion routine unless one runs; false (with kAnotherDeleting reported) when one does.
    bool StartDeleting(std::vector<std::string> tags, std::optional<std::set<std::string>> reserved);
    void RaiseDeleteException(const std::exception& e);

    std::set<std::string> _downloadingOptionalTags;
    bool _breakDeleting = false;
    // True from the start of a deletion until its clean-up: a deletion whose files are all spared still counts.
    bool _deleting = false;
    std::unordered_set<std::string> _filesToDeleted;
    // The tags of the running deletion: a download of one of them breaks it.
    std::set<std::string> _tagsToDeleted;
    std::optional<std::string> _deleteAssetsStringBuilder;
    std::optional<std::set<std::string>> __allOptionalTags;
    float _deleteTimeLimitInAFrame = DeleteTimeLimitInAFrameDefaultValue;
    std::function<void(const std::string&)> _logFunc;
    double _deleteTimeStartInAFrame = 0;
    std::chrono::nanoseconds _dateSpanToDelete{0};
    bool _isOpened = false;
    std::mutex _eventLock; // the three handler lists and _nextId
    int _nextId = 0;
    std::vector<std::pair<int, RequiredProgress>> _onRequiredDownloadProgress;
    std::vector<std::pair<int, OptionalProgress>> _onOptionalDownloadProgress;
    std::vector<std::pair<int, DeleteException>> _onDeleteException;
    std::shared_ptr<IOptionalPackageHelperProvider> _provider;
};

} // namespace Vorex::Framework::Asset
