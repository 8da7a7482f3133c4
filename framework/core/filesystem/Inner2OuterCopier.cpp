#include "framework/core/filesystem/Inner2OuterCopier.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/engine/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Core::FileSystem {

namespace PFS = Platform::FileSystem;
using FileHook = Inner2OuterCopier::FileHook;

namespace {

// Held for a whole run: two runs would otherwise write the same "<target>.copyTemp".
std::mutex& RunMutex() {
    static std::mutex mutex;
    return mutex;
}

// Runs queued or running. A process-wide reset (between tests, and at the end of a client run) waits for them
// before it resets the packages they read: a run would otherwise read archives and indexes as they are freed.
struct Runs {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0; // under mutex
};

Runs& RunsInFlight() {
    static Runs runs;
    return runs;
}

// Registered a layer above the core's, so that it runs before any core state is reset.
[[maybe_unused]] const bool kDrainRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkHttp, "Inner2OuterCopier runs", [] {
        auto& runs = RunsInFlight();
        std::unique_lock lock(runs.mutex);
        runs.ended.wait(lock, [&] { return runs.count == 0; });
    });

std::mutex g_hookMutex;
FileHook g_hook;

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "Inner2OuterCopier",
                                     [] { Inner2OuterCopier::SetFileHookForTests(nullptr); });

FileHook CurrentHook() {
    std::lock_guard lock(g_hookMutex);
    return g_hook;
}

// The listed paths; none when the built-in package has no record. Raises when the record is unreadable.
std::optional<std::vector<std::string>> LoadList() {
    const std::string path = Inner2OuterCopier::SaveFilePath();
    if (!InnerPackage::ExistsFile(path))
        return std::nullopt;
    const auto bytes = InnerPackage::ReadAllBytes(path); // opens and closes the built-in stream itself
    if (!bytes)
        throw Platform::FileNotFoundException("Could not read built-in file '" + path + "'.");
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return Platform::JsonRecord::FromJson<Inner2OuterCopier::Recorder>(text).list;
}

void WriteDoneMark(const std::string& version) {
    const std::string mark = OuterPackage::GetRealPath(Inner2OuterCopier::kDoneMarkPath);
    if (!FileUtil::EnsureFolder(mark))
        throw Platform::UnauthorizedAccessException("Cannot create the folder of '" + mark + "'.");
    PFS::ReplaceAtomically(mark, std::span(reinterpret_cast<const std::uint8_t*>(version.data()), version.size()));
}

bool HasDoneMark(const std::string& version) {
    const std::string mark = OuterPackage::GetRealPath(Inner2OuterCopier::kDoneMarkPath);
    return PFS::Exists(mark) && FileUtil::LoadFileText(mark) == version;
}

// The thread-pool work item. False when the test hook ended the run (nothing more may happen then).
bool Copy() {
    if (!OuterPackage::IsInitialized()) {
        Platform::Log::Error(Inner2OuterCopier::kNoWritablePackage);
        return true;
    }
    const std::string version = OuterPackage::QueryInnerPackageVersion();
    if (HasDoneMark(version))
        return true;
    std::vector<std::string> list;
    try {
        auto loaded = LoadList();
        if (!loaded)
            return true; // nothing to copy; no mark either, as the package may not be set up yet
        list = std::move(*loaded);
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(Inner2OuterCopier::kRecordUnreadable) + e.what());
        return true;
    }
    const FileHook hook = CurrentHook();
    std::vector<std::uint8_t> buffer(OuterPackage::kCopyBufferSize);
    bool allInPlace = true;
    for (const auto& listed : list) {
        bool copied = false;
        try {
            const std::string path = VirtualPath::Check(listed);
            VirtualPath::Resolve(OuterPackage::GetRootPath(), path); // refuses a target outside the package
            if (!PFS::Exists(OuterPackage::GetRealPath(path))) {
                copied = true;
                // Never replaces: a copy that appeared meanwhile (the main thread may write it) is kept.
                allInPlace = OuterPackage::CopyFromInternal(path, buffer, false) && allInPlace;
            }
        } catch (const VirtualPathRefused& e) {
            Platform::Log::Error(e.what()); // a bad entry never blocks the mark, or every launch would retry it
        }
        if (hook && !hook(listed, copied))
            return false;
    }
    if (allInPlace) {
        try {
            WriteDoneMark(version);
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what()); // the copy simply runs again next launch
        }
    }
    return true;
}

} // namespace

Inner2OuterCopier::Inner2OuterCopier(std::function<void()> callback)
    : m_folderList{kDefaultFolder}, m_callback(std::move(callback)) {}

std::string Inner2OuterCopier::SaveFilePath() {
    return VFileSystem::GetBuildinSettingPath(kRecordFileName);
}

void Inner2OuterCopier::SetFileHookForTests(FileHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

void Inner2OuterCopier::Execute() {
    std::shared_ptr<VorexCore> hub;
    if (m_callback) {
        try {
            hub = VorexCore::InstancePtr();
        } catch (const std::exception& e) {
            Platform::Log::Error(std::string(kNoHub) + e.what()); // the files are still copied
        }
    }
    {
        std::lock_guard lock(RunsInFlight().mutex);
        ++RunsInFlight().count;
    }
    Platform::ThreadPool::QueueUserWorkItem([callback = m_callback, hub] {
        struct Ended {
            ~Ended() {
                auto& runs = RunsInFlight();
                std::lock_guard lock(runs.mutex);
                --runs.count;
                runs.ended.notify_all();
            }
        } ended;
        bool finished = true;
        {
            std::lock_guard lock(RunMutex());
            try {
                finished = Copy();
            } catch (const std::exception& e) {
                Platform::Log::Error(e.what());
            }
        }
        if (finished && callback && hub)
            hub->AddMainThreadTask(callback); // hand-off: pool thread -> main thread
    });
}

void Inner2OuterCopier::GenRecordFile() const {
    GenRecordFile(Platform::Application::StreamingAssetsPath(), InnerPackage::GetFullPath(SaveFilePath()));
}

void Inner2OuterCopier::GenRecordFile(const std::string& streamingAssetsPath, const std::string& recordPath) const {
    Recorder recorder;
    for (const auto& name : m_folderList) {
        const std::string p = Vorex::Framework::PathUtil::CombinePath(streamingAssetsPath, name);
        if (PFS::Exists(p)) {
            recorder.list.push_back(name);
        } else if (PFS::DirectoryExists(p)) {
            // "*", not "*.*": names without an extension are files to copy as well.
            for (const auto& file : PFS::GetFiles(p, "*", true))
                if (!file.ends_with(kMetaSuffix))
                    recorder.list.push_back(name + "/" + file.substr(p.size() + 1));
        }
    }
    if (!FileUtil::EnsureFolder(recordPath))
        throw Platform::UnauthorizedAccessException("Cannot create the folder of '" + recordPath + "'.");
    FileUtil::SaveFileText(Platform::JsonRecord::ToJson(recorder), recordPath);
}

} // namespace Vorex::Core::FileSystem
