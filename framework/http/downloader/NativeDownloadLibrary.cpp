#include "framework/http/downloader/NativeDownloadLibrary.h"

#include <atomic>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/downloader/NativeDownloader.h"
#include "platform/engine/Application.h"
#include "platform/log/Log.h"
#include "platform/nativeload/NativeEntry.h"
#include "platform/nativeload/NativeLibrary.h"
#include "platform/natives/httpdownloader/VorexHttpDownloader.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http::HttpDownloader {
namespace {

std::atomic<bool> s_libraryLoaded{false};

const std::shared_ptr<Platform::NativeLibrary>& Library() {
    static std::shared_ptr<Platform::NativeLibrary> library = [] {
        auto loaded = Platform::NativeLibrary::Load(NativeDownloadLibrary::kLibraryName);
        s_libraryLoaded = true;
        return loaded;
    }();
    return library;
}

// The entry point `name` of VorexHttpDownloader.h, typed by its declaration there, resolved on the first call
// through this expression and kept. A failed resolution raises and is tried again on the next call.
#define VOREX_ENTRY(name)                                                                                              \
    ([] {                                                                                                              \
        static const auto entry = VOREX_NATIVE_ENTRY(*Library(), name);                                                \
        return entry;                                                                                                  \
    }())

// Logs the library's own text for its last result on this thread when that is not VXHD_OK.
void LogIfRefused(const char* entryName) {
    const std::int32_t result = VOREX_ENTRY(VorexHttpDownloaderLastResult)();
    if (result == VXHD_OK)
        return;
    std::string line = std::string(NativeDownloadLibrary::kRefusedCallMessage) + entryName + ": " +
                       VOREX_ENTRY(VorexHttpDownloaderResultText)(result);
    // Read at once: the text is valid only until this thread's next call into the library.
    if (const char* detail = VOREX_ENTRY(GetLastErrorStr)(); detail && *detail)
        line += std::string(" (") + detail + ")";
    Platform::Log::Error(line);
}

template <class Fn, class... Args> auto CallChecked(const char* entryName, Fn entry, Args&&... args) {
    if constexpr (std::is_void_v<std::invoke_result_t<Fn, Args...>>) {
        entry(std::forward<Args>(args)...);
        LogIfRefused(entryName);
    } else {
        auto value = entry(std::forward<Args>(args)...);
        LogIfRefused(entryName);
        return value;
    }
}

// Calls the entry point `name` with the arguments and logs the library's text when it refuses the call.
#define VOREX_CALL(name, ...) CallChecked(#name, VOREX_ENTRY(name) __VA_OPT__(, ) __VA_ARGS__)

// A string array as the library takes it: the texts, then one null pointer.
std::vector<const char*> TextArray(const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    out.reserve(texts.size() + 1);
    for (const auto& t : texts)
        out.push_back(t.c_str());
    out.push_back(nullptr);
    return out;
}

const char* OptionalText(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::int32_t, std::shared_ptr<NativeDownloader>> downloads; // under mutex
    std::vector<Core::Action> pendingRangeCheck;                                   // under mutex
};

Registry& GetRegistry() {
    static auto* registry = new Registry(); // the library's threads may call in during exit
    return *registry;
}

// Whether a caller turned the library's finish and verbose callbacks off; the reset turns them on again.
std::atomic<bool> s_invokeTurnedOff{false};

// The library keeps its state itself; the reset touches it only once it is loaded: what it learnt of servers
// is forgotten, and callbacks turned off are turned on again.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkHttp, "NativeDownloadLibrary", [] {
        if (!s_libraryLoaded.load())
            return;
        VOREX_ENTRY(VorexHttpDownloaderForgetServers)();
        if (s_invokeTurnedOff.load())
            NativeDownloadLibrary::SetInvokeFinishAndVerboseCallback(true);
    });

const Core::Action& DefaultRangeCheckCallback() {
    static const int key = 0;
    static const Core::Action action(&key,
                                     [] { HttpDownloadLog::LogInfoMsg(NativeDownloadLibrary::kRangeCheckOkMessage); });
    return action;
}

// The function pointers the library holds: plain functions, valid for the life of the process.
void FinishThunk(std::int32_t handle, std::int32_t success, std::int32_t errorBits) {
    NativeDownloadLibrary::FinishHandler(handle, success, errorBits);
}
void RangeCheckThunk() {
    NativeDownloadLibrary::RangeCheckHandler();
}

} // namespace

void NativeDownloadLibrary::EnsureSetUp() {
    static std::once_flag once;
    std::call_once(once, [] {
        VOREX_CALL(RegistFinishCallback, &FinishThunk);
        std::string mark = Platform::Application::PersistentDataPath();
        if (!mark.empty() && mark.back() != '/')
            mark += '/';
        mark += kDetailLogMarkFile;
        VOREX_CALL(SetLogDetailInfo, mark.c_str());
    });
}

void NativeDownloadLibrary::Register(std::int32_t handle, const std::shared_ptr<NativeDownloader>& downloader) {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    r.downloads[handle] = downloader;
}

bool NativeDownloadLibrary::Unregister(std::int32_t handle) {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    return r.downloads.erase(handle) > 0;
}

std::shared_ptr<NativeDownloader> NativeDownloadLibrary::Find(std::int32_t handle) {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.downloads.find(handle);
    return it == r.downloads.end() ? nullptr : it->second;
}

void NativeDownloadLibrary::FinishHandler(std::int32_t handle, std::int32_t success, std::int32_t errorBits) {
    try { // on the library's thread: nothing may escape into the library
        auto downloader = Find(handle);
        if (!downloader) {
            HttpDownloadLog::LogErrorMsg(kFindFailMessage + std::to_string(handle));
            return;
        }
        downloader->OnNativeFinish(success != 0, errorBits);
        if (success == 0)
            HttpDownloadLog::LogErrorMsg(GetLastErrorStr());
    } catch (const std::exception& e) {
        HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
    } catch (...) {
        HttpDownloadLog::LogErrorMsg("unknown error in the download finish handler");
    }
}

void NativeDownloadLibrary::RangeCheckHandler() {
    std::vector<Core::Action> taken;
    {
        auto& r = GetRegistry();
        std::lock_guard lock(r.mutex);
        taken.swap(r.pendingRangeCheck);
    }
    for (const auto& callback : taken) {
        try {
            callback();
        } catch (const std::exception& e) {
            HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
        }
    }
}

void NativeDownloadLibrary::CheckUrlMultipleRangeSupportCount(const std::vector<std::string>& urls,
                                                              const std::optional<Core::Action>& callback) {
    EnsureSetUp();
    {
        auto& r = GetRegistry();
        std::lock_guard lock(r.mutex);
        auto& list = r.pendingRangeCheck;
        if (callback && *callback) {
            std::erase(list, *callback);
            list.push_back(*callback);
        } else if (list.empty()) {
            list.push_back(DefaultRangeCheckCallback());
        }
    }
    auto array = TextArray(urls);
    VOREX_CALL(TestUrlMultipleRangeSupportCount, array.data(), static_cast<std::int32_t>(urls.size()),
               &RangeCheckThunk);
}

std::size_t NativeDownloadLibrary::PendingRangeChecks() {
    auto& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    return r.pendingRangeCheck.size();
}

std::int32_t NativeDownloadLibrary::GenerateDownloader(const std::vector<std::string>& urls, std::int32_t threadLimit,
                                                       bool enableSpeedLimit, const std::optional<std::string>& suc,
                                                       const std::optional<std::string>& fail) {
    auto array = TextArray(urls);
    return VOREX_CALL(GenerateDownloader, array.data(), static_cast<std::int32_t>(urls.size()), threadLimit,
                      enableSpeedLimit ? 1 : 0, OptionalText(suc), OptionalText(fail));
}

void NativeDownloadLibrary::AddSplitInfo(std::int32_t handle, const std::vector<std::string>& parts, std::int64_t from,
                                         std::int64_t to, const std::string& md5, std::int32_t crc32,
                                         std::int32_t prefixHandle) {
    auto array = TextArray(parts);
    VOREX_CALL(AddSplitInfo, handle, array.data(), static_cast<std::int32_t>(parts.size()), from, to, md5.c_str(),
               crc32, prefixHandle);
}

void NativeDownloadLibrary::AddSplitInfo(std::int32_t handle, const Core::Service::Http::DownloadItemList& items) {
    for (const auto& item : items)
        AddSplitInfo(handle, item.savePath, item.from, item.to, item.checksum.md5, item.checksum.crc32,
                     item.pathPrefixHandle);
}

void NativeDownloadLibrary::StartDownload(std::int32_t handle) {
    VOREX_CALL(StartDownload, handle);
}
void NativeDownloadLibrary::Abort(std::int32_t handle) {
    VOREX_CALL(Abort, handle);
}
void NativeDownloadLibrary::DeleteDownloader(std::int32_t handle) {
    VOREX_CALL(DeleteDownloader, handle);
}
std::int64_t NativeDownloadLibrary::GetDownloadedSize(std::int32_t handle) {
    return VOREX_CALL(GetDownloadedSize, handle);
}
bool NativeDownloadLibrary::GetIsAbort(std::int32_t handle) {
    return VOREX_CALL(GetIsAbort, handle) != 0;
}
bool NativeDownloadLibrary::GetIsAborting(std::int32_t handle) {
    return VOREX_CALL(GetIsAborting, handle) != 0;
}
void NativeDownloadLibrary::EnableLimitDownloadSpeed(std::int32_t handle, bool enable) {
    VOREX_CALL(EnableLimitDownloadSpeed, handle, enable ? 1 : 0);
}
void NativeDownloadLibrary::SetOverrideRetryCountLimit(std::int32_t handle, std::int32_t times) {
    VOREX_CALL(SetOverrideRetryCountLimit, handle, times);
}
void NativeDownloadLibrary::SetThreadLimit(std::int32_t handle, std::int32_t limit) {
    VOREX_CALL(SetThreadLimit, handle, limit);
}
void NativeDownloadLibrary::SetAllowDownloadInBackground(std::int32_t handle, bool allow) {
    VOREX_CALL(SetAllowDownloadInBackground, handle, allow ? 1 : 0);
}
void NativeDownloadLibrary::SetAllowCarrierDataNetworkDownload(std::int32_t handle, bool allow) {
    VOREX_CALL(SetAllowCarrierDataNetworkDownload, handle, allow ? 1 : 0);
}
void NativeDownloadLibrary::SetSucNotificationStr(std::int32_t handle, const std::string& text) {
    VOREX_CALL(SetSucNotificationStr, handle, text.c_str());
}
void NativeDownloadLibrary::SetFailNotificationStr(std::int32_t handle, const std::string& text) {
    VOREX_CALL(SetFailNotificationStr, handle, text.c_str());
}
void NativeDownloadLibrary::SetMinMaxClipSize(std::int32_t handle, std::int64_t minClipSize, std::int64_t maxClipSize) {
    VOREX_CALL(SetMinMaxClipSize, handle, minClipSize, maxClipSize);
}
void NativeDownloadLibrary::SetDownloadSpeedLimit(std::int64_t speed) {
    VOREX_CALL(SetDownloadSpeedLimit, speed);
}
std::int64_t NativeDownloadLibrary::NativeCalcRealDownloadSize(const std::string& destPath, std::int64_t targetSize) {
    return VOREX_CALL(NativeCalcRealDownloadSize, destPath.c_str(), targetSize);
}
std::int32_t NativeDownloadLibrary::SetDownloadPathPrefix(const std::string& prefix) {
    EnsureSetUp();
    return VOREX_CALL(SetDownloadPathPrefix, prefix.c_str());
}
void NativeDownloadLibrary::RemoveDownloadPathPrefix(std::int32_t prefixHandle) {
    EnsureSetUp();
    VOREX_CALL(RemoveDownloadPathPrefix, prefixHandle);
}
void NativeDownloadLibrary::SetInvokeFinishAndVerboseCallback(bool invoke) {
    EnsureSetUp();
    VOREX_CALL(SetInvokeFinishAndVerboseCallback, invoke ? 1 : 0);
    s_invokeTurnedOff = !invoke;
}
std::string NativeDownloadLibrary::GetLastErrorStr() {
    const char* text = VOREX_ENTRY(GetLastErrorStr)(); // sets no result of its own, so it is not checked
    return text ? std::string(text) : std::string();
}
void NativeDownloadLibrary::SetTimeouts(std::int32_t connectTimeoutMs, std::int32_t stallTimeoutMs) {
    VOREX_CALL(VorexHttpDownloaderSetTimeouts, connectTimeoutMs, stallTimeoutMs);
}

} // namespace Vorex::Framework::Http::HttpDownloader
