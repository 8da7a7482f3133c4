#include "framework/core/archive/VorexArchiveUtil.h"

#include <atomic>
#include <bit>
#include <exception>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/MainThread.h"
#include "platform/log/Log.h"
#include "platform/natives/archive/VorexArchive.h"
#include "platform/nativeload/NativeEntry.h"
#include "platform/nativeload/NativeLibrary.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core {
namespace {

using FinishMap = std::unordered_map<std::int32_t, std::function<void()>>;
using PathFuncMap = std::unordered_map<std::int32_t, std::function<std::string(const std::string&)>>;

// Every entry point the binding calls, each named once: its field in Entries carries the C name and the type
// of its declaration in VorexArchive.h.
#define VOREX_ARCHIVE_ENTRIES(X)                                                                                       \
    X(VorexArchiveRegistLogCallback)                                                                                   \
    X(VorexArchiveSetLogDetailInfo)                                                                                    \
    X(VorexArchiveSetInvokeFinishAndVerboseCallback)                                                                   \
    X(GenerateVorexArchiveExtractHelper)                                                                               \
    X(GenerateVorexArchiveExtractHelperW)                                                                              \
    X(DeleteVorexArchiveExtractHelper)                                                                                 \
    X(VorexArchiveCalcAllFileSize)                                                                                     \
    X(VorexArchiveGetAllFileSize)                                                                                      \
    X(VorexArchiveGetCurExtractSize)                                                                                   \
    X(VorexArchiveGetError)                                                                                            \
    X(VorexArchiveExtract)                                                                                             \
    X(VorexArchiveSetFinishCallback)                                                                                   \
    X(VorexArchiveSetOutputPath)                                                                                       \
    X(VorexArchiveSetOutputPathW)                                                                                      \
    X(VorexArchiveSetModifyFileUnzipPathFunc)                                                                          \
    X(VorexArchiveSetFirstUnzipFileName)                                                                               \
    X(VorexArchiveSetFirstUnzipFileNameW)                                                                              \
    X(VorexArchiveSetPassword)

// The library's entry points, bound once.
struct Entries {
#define VOREX_ARCHIVE_ENTRY_FIELD(name) decltype(&::name) name = nullptr;
    VOREX_ARCHIVE_ENTRIES(VOREX_ARCHIVE_ENTRY_FIELD)
#undef VOREX_ARCHIVE_ENTRY_FIELD
};

// Process-wide state, never destroyed: the library may call the dispatchers while the process shuts down.
struct State {
    std::once_flag bindOnce;
    Entries entries; // written once under bindOnce
    std::shared_ptr<Platform::NativeLibrary> library;

    // Written by configuring and deleting threads, read by the library's threads in the dispatchers.
    std::shared_mutex mapsMutex;
    FinishMap finishCallbacks;   // under mapsMutex
    PathFuncMap modifyPathFuncs; // under mapsMutex

    std::mutex hookMutex;
    std::weak_ptr<VorexCore> hookedHub; // under hookMutex: the hub whose quit list holds our action
};

State& S() {
    static State* state = new State();
    return *state;
}

int s_quitKey = 0; // identity of the quit action in the hub's list

// Whether the library's finish and verbose callbacks were turned off (at quit, or by a caller); the reset turns
// them on again, straight through the bound entry (no hub is made for it).
std::atomic<bool> s_invokeTurnedOff{false};

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "VorexArchiveUtil", [] {
        if (s_invokeTurnedOff.exchange(false))
            S().entries.VorexArchiveSetInvokeFinishAndVerboseCallback(1);
    });

void BindAll(State& s) {
    s.library = Platform::NativeLibrary::Load(VorexArchiveUtil::kLibraryName);
    Entries& e = s.entries;
    const Platform::NativeLibrary& lib = *s.library;
#define VOREX_ARCHIVE_ENTRY_BIND(name) e.name = VOREX_NATIVE_ENTRY(lib, name);
    VOREX_ARCHIVE_ENTRIES(VOREX_ARCHIVE_ENTRY_BIND)
#undef VOREX_ARCHIVE_ENTRY_BIND
    e.VorexArchiveRegistLogCallback(&VorexArchiveUtil::ArchiveLogDispatcher);
}

// Makes sure the live hub's quit list tells the library to stop calling back. The hub can only be made on
// the main thread; a first use elsewhere (or without an engine) leaves it to a later use on the main thread.
void EnsureQuitHook(State& s) {
    std::lock_guard lock(s.hookMutex);
    if (auto hub = s.hookedHub.lock(); hub && !hub->IsDestroyed())
        return;
    if (!Platform::IsMainThread() || VorexCore::IsApplicationQuit())
        return;
    try {
        auto hub = VorexCore::InstancePtr();
        const Action stop(&s_quitKey, [] { VorexArchiveUtil::VorexArchiveSetInvokeFinishAndVerboseCallback(false); });
        if (!hub->IsQuitRegistered(stop))
            hub->RegisterOnApplicationQuit(stop);
        s.hookedHub = hub;
    } catch (const std::exception& e) {
        Platform::Log::Warning(std::string("VorexArchiveUtil: no quit hook: ") + e.what());
    }
}

// The bound entry points, after the first-use set-up.
const Entries& Native() {
    State& s = S();
    std::call_once(s.bindOnce, [&] { BindAll(s); });
    EnsureQuitHook(s);
    return s.entries;
}

template <class Map, class F> void AddUnique(Map& map, std::int32_t id, F&& value) {
    State& s = S();
    std::unique_lock lock(s.mapsMutex);
    if (!map.emplace(id, std::forward<F>(value)).second)
        throw std::invalid_argument(VorexArchiveUtil::kDuplicateKeyMessage + std::to_string(id));
}

} // namespace

std::int32_t VorexArchiveUtil::GenerateExtractHelper(const std::string& archivePath) {
    return Native().GenerateVorexArchiveExtractHelper(archivePath.c_str());
}

void VorexArchiveUtil::SetOutputPath(std::int32_t id, const std::string& output_path) {
    Native().VorexArchiveSetOutputPath(id, output_path.c_str());
}

void VorexArchiveUtil::SetFirstUnzipFileName(std::int32_t id, const std::string& file_name) {
    Native().VorexArchiveSetFirstUnzipFileName(id, file_name.c_str());
}

void VorexArchiveUtil::SetPassword(std::int32_t id, const std::string& password) {
    Native().VorexArchiveSetPassword(id, password.c_str());
}

void VorexArchiveUtil::SetFinishCallback(std::int32_t id, std::function<void()> finish_callback) {
    const Entries& native = Native();
    AddUnique(S().finishCallbacks, id, std::move(finish_callback));
    native.VorexArchiveSetFinishCallback(id, &ArchiveFinishDispatcher);
}

void VorexArchiveUtil::SetModifyFileUnzipPathFunc(std::int32_t id,
                                                  std::function<std::string(const std::string&)> func) {
    const Entries& native = Native();
    AddUnique(S().modifyPathFuncs, id, std::move(func));
    native.VorexArchiveSetModifyFileUnzipPathFunc(id, &ArchiveModifyPathDispatcher);
}

void VorexArchiveUtil::VorexArchiveExtract(std::int32_t id) {
    Native().VorexArchiveExtract(id);
}

std::int64_t VorexArchiveUtil::VorexArchiveGetAllFileSize(std::int32_t id) {
    return Native().VorexArchiveGetAllFileSize(id);
}

std::int64_t VorexArchiveUtil::VorexArchiveCalcAllFileSize(std::int32_t id) {
    return Native().VorexArchiveCalcAllFileSize(id);
}

std::int64_t VorexArchiveUtil::VorexArchiveGetCurExtractSize(std::int32_t id) {
    return Native().VorexArchiveGetCurExtractSize(id);
}

std::int32_t VorexArchiveUtil::VorexArchiveGetError(std::int32_t id) {
    return Native().VorexArchiveGetError(id);
}

VorexArchiveUtil::ErrorType VorexArchiveUtil::GetTopPriorityError(std::int32_t id) {
    return TopPriorityOf(VorexArchiveGetError(id));
}

VorexArchiveUtil::ErrorType VorexArchiveUtil::TopPriorityOf(std::int32_t errorValue) {
    // The bits' values rise with their priority, so the highest known bit wins.
    const auto known = static_cast<std::uint32_t>(errorValue) & 0x3Fu;
    if (known == 0)
        return ErrorType::None;
    return static_cast<ErrorType>(std::bit_floor(known));
}

void VorexArchiveUtil::DeleteVorexArchiveExtractHelper(std::int32_t id) {
    Native().DeleteVorexArchiveExtractHelper(id);
    State& s = S();
    std::unique_lock lock(s.mapsMutex);
    s.finishCallbacks.erase(id);
    s.modifyPathFuncs.erase(id);
}

VorexArchiveUtil::ErrorType VorexArchiveUtil::UnzipArchive(const std::string& archivePath,
                                                           const std::string& outputPath) {
    const std::int32_t id = GenerateExtractHelper(archivePath);
    SetOutputPath(id, outputPath);
    VorexArchiveExtract(id);
    const ErrorType error = GetTopPriorityError(id);
    DeleteVorexArchiveExtractHelper(id);
    return error;
}

void VorexArchiveUtil::VorexArchiveSetLogDetailInfo(bool logDetail) {
    Native().VorexArchiveSetLogDetailInfo(logDetail ? 1 : 0);
}

void VorexArchiveUtil::VorexArchiveSetInvokeFinishAndVerboseCallback(bool invoke) {
    Native().VorexArchiveSetInvokeFinishAndVerboseCallback(invoke ? 1 : 0);
    s_invokeTurnedOff = !invoke;
}

void VorexArchiveUtil::ArchiveLogDispatcher(std::int32_t level, const char* message) {
    try {
        const std::string_view text = message ? message : "";
        switch (static_cast<ArchiveLogLevel>(level)) {
        case ArchiveLogLevel::Info:
            Platform::Log::Info(text);
            break;
        case ArchiveLogLevel::Error:
            Platform::Log::Error(text);
            break;
        case ArchiveLogLevel::Warning:
            Platform::Log::Warning(text);
            break;
        }
    } catch (...) {
        // A failing sink must not unwind into the library.
    }
}

void VorexArchiveUtil::ArchiveFinishDispatcher(std::int32_t id) {
    try {
        std::function<void()> callback;
        {
            State& s = S();
            std::shared_lock lock(s.mapsMutex);
            if (auto it = s.finishCallbacks.find(id); it != s.finishCallbacks.end())
                callback = it->second;
        }
        if (callback)
            callback(); // on the library's thread, outside the lock: it may delete its own job
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    } catch (...) {
        Platform::Log::Exception("VorexArchiveUtil: unknown exception in a finish callback");
    }
}

const char* VorexArchiveUtil::ArchiveModifyPathDispatcher(std::int32_t id, const char* path) {
    thread_local std::string result; // the library copies it before calling again on this thread
    result.clear();
    try {
        std::function<std::string(const std::string&)> func;
        {
            State& s = S();
            std::shared_lock lock(s.mapsMutex);
            if (auto it = s.modifyPathFuncs.find(id); it != s.modifyPathFuncs.end())
                func = it->second;
        }
        if (func)
            result = func(path ? std::string(path) : std::string());
    } catch (const std::exception& e) {
        result.clear();
        Platform::Log::Exception(e);
    } catch (...) {
        result.clear();
        Platform::Log::Exception("VorexArchiveUtil: unknown exception in a path function");
    }
    return result.c_str();
}

bool VorexArchiveUtil::HasFinishCallback(std::int32_t id) {
    State& s = S();
    std::shared_lock lock(s.mapsMutex);
    return s.finishCallbacks.count(id) != 0;
}

bool VorexArchiveUtil::HasModifyPathFunc(std::int32_t id) {
    State& s = S();
    std::shared_lock lock(s.mapsMutex);
    return s.modifyPathFuncs.count(id) != 0;
}

} // namespace Vorex::Core
