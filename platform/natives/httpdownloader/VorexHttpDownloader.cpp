// The C interface: handle checks, re-entrancy refusal and the catch of every C++ exception.
#include "platform/natives/httpdownloader/VorexHttpDownloader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include <curl/curl.h>

#include "platform/natives/httpdownloader/DestPaths.h"
#include "platform/natives/httpdownloader/DownloadJob.h"
#include "platform/natives/httpdownloader/LibraryState.h"
#include "platform/natives/httpdownloader/MultipartParser.h"
#include "platform/natives/httpdownloader/TestHooks.h"
#include "platform/natives/httpdownloader/UrlTools.h"

using namespace VorexHttpDl;

namespace {

struct JobRegistry {
    std::mutex mutex;
    std::unordered_map<std::int32_t, std::shared_ptr<DownloadJob>> jobs; // under mutex
    std::int32_t next = 1;                                               // under mutex
};

JobRegistry& Jobs() {
    static auto* registry = new JobRegistry(); // never destroyed: see LibraryState
    return *registry;
}

std::atomic<TestHooks::BeforeStartFn> g_beforeStart{nullptr};

std::shared_ptr<DownloadJob> FindJob(std::int32_t handle) {
    auto& r = Jobs();
    std::lock_guard lock(r.mutex);
    auto it = r.jobs.find(handle);
    if (it == r.jobs.end() || !it->second->IsValid())
        return nullptr;
    return it->second;
}

std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

std::vector<std::string> Texts(const char** texts, std::int32_t count) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; texts && i < count; ++i)
        out.push_back(Text(texts[i]));
    return out;
}

// Runs `body` with the handle's job: VXHD_BAD_HANDLE for an unknown one, VXHD_IN_CALLBACK when `mutating` and
// called from the job's own finish callback, VXHD_INTERNAL for an exception. Returns `fallback` unless the
// body ran.
template <class R, class F> R WithJob(std::int32_t handle, bool mutating, R fallback, F&& body) {
    try {
        auto job = FindJob(handle);
        if (!job) {
            SetResult(VXHD_BAD_HANDLE, "unknown downloader handle " + std::to_string(handle));
            return fallback;
        }
        if (mutating && CallbackHandleOfThisThread() == handle) {
            SetResult(VXHD_IN_CALLBACK, "refused inside the finish callback of downloader " + std::to_string(handle));
            return fallback;
        }
        SetResult(VXHD_OK);
        return body(*job);
    } catch (const std::exception& e) {
        SetResult(VXHD_INTERNAL, std::string("internal failure: ") + e.what());
    } catch (...) {
        SetResult(VXHD_INTERNAL, "internal failure");
    }
    return fallback;
}

template <class F> void Guarded(F&& body) {
    try {
        SetResult(VXHD_OK);
        body();
    } catch (const std::exception& e) {
        SetResult(VXHD_INTERNAL, std::string("internal failure: ") + e.what());
    } catch (...) {
        SetResult(VXHD_INTERNAL, "internal failure");
    }
}

std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void* user) {
    auto& received = *static_cast<std::size_t*>(user);
    received += size * count;
    return received > (1u << 16) ? 0 : size * count; // a server that sends the whole file is cut off
}

std::size_t KeepContentType(char* data, std::size_t size, std::size_t count, void* user) {
    std::string line(data, size * count);
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("http/", 0) == 0)
        static_cast<std::string*>(user)->clear();
    else if (lower.rfind("content-type:", 0) == 0)
        *static_cast<std::string*>(user) = line.substr(13);
    return size * count;
}

void CheckMultiRange(const std::string& url) {
    CURL* easy = curl_easy_init();
    if (!easy)
        return;
    std::string contentType;
    std::size_t received = 0;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_RANGE, "0-0,2-2");
    SetRequestDefaults(easy);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(LibraryState::Get().stallTimeoutMs.load()));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &KeepContentType);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &contentType);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    auto code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    if (status == 206 || status == 200) {
        bool multi = status == 206 && MultipartBoundary(contentType).has_value();
        LibraryState::Get().NoteMultiRange(OriginOf(url), multi ? MultiRange::Supported : MultiRange::Unsupported);
    }
    if (LibraryState::Get().DetailEnabled())
        LibraryState::Get().DetailLine("range check " + RedactUrl(url) + " -> " +
                                       (code == CURLE_OK || code == CURLE_WRITE_ERROR ? "HTTP " + std::to_string(status)
                                                                                      : curl_easy_strerror(code)));
}

} // namespace

namespace VorexHttpDl::TestHooks {

void SetBeforeStart(BeforeStartFn hook) {
    g_beforeStart = hook;
}

BeforeStartFn BeforeStart() {
    return g_beforeStart.load();
}

std::int32_t SetNextDownloaderHandle(std::int32_t next) {
    auto& r = Jobs();
    std::lock_guard lock(r.mutex);
    return std::exchange(r.next, next);
}

} // namespace VorexHttpDl::TestHooks

extern "C" {

void RegistFinishCallback(VxHttpDlFinishFn callback) {
    Guarded([&] { LibraryState::Get().finishCallback = callback; });
}

void SetInvokeFinishAndVerboseCallback(int32_t invoke) {
    Guarded([&] { LibraryState::Get().invokeCallbacks = invoke != 0; });
}

void SetLogDetailInfo(const char* markFilePath) {
    Guarded([&] {
        auto& state = LibraryState::Get();
        std::lock_guard lock(state.mutex);
        state.detailMarkPath = Text(markFilePath);
    });
}

int32_t GenerateDownloader(const char** urls, int32_t urlCount, int32_t threadLimit, int32_t enableSpeedLimit,
                           const char* sucNotificationStr, const char* failNotificationStr) {
    std::int32_t handle = 0;
    Guarded([&] {
        EnsureCurl();
        JobSettings settings;
        settings.urls = Texts(urls, urlCount);
        settings.sucNotification = Text(sucNotificationStr);
        settings.failNotification = Text(failNotificationStr);
        auto& r = Jobs();
        std::lock_guard lock(r.mutex);
        if (r.next <= 0) { // every handle was handed out once; none is handed out twice
            SetResult(VXHD_INTERNAL, "every downloader handle has been handed out");
            return;
        }
        auto id = r.next;
        auto job = std::make_shared<DownloadJob>(id, std::move(settings), threadLimit, enableSpeedLimit != 0);
        r.jobs[id] = std::move(job);
        r.next = r.next == INT32_MAX ? 0 : r.next + 1;
        handle = id;
    });
    return handle;
}

void AddSplitInfo(int32_t handle, const char** pathParts, int32_t partCount, int64_t from, int64_t to, const char* md5,
                  int32_t crc32, int32_t pathPrefixHandle) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        RangeSpec range;
        range.parts = Texts(pathParts, partCount);
        range.prefixHandle = pathPrefixHandle;
        range.from = from;
        range.to = to;
        range.md5 = Text(md5);
        std::transform(range.md5.begin(), range.md5.end(), range.md5.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        range.crc32 = static_cast<std::uint32_t>(crc32);
        range.hasCrc32 = crc32 != 0;
        if (!job.AddRange(std::move(range)))
            SetResult(VXHD_BUSY, "downloader " + std::to_string(handle) + " is running");
        return 0;
    });
}

void StartDownload(int32_t handle) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        if (auto hook = g_beforeStart.load())
            hook(handle);
        switch (job.Start()) {
        case DownloadJob::StartResult::Started:
            break;
        case DownloadJob::StartResult::Running:
            SetResult(VXHD_BUSY, "downloader " + std::to_string(handle) + " is running");
            break;
        case DownloadJob::StartResult::Deleted: // deleted by another thread after it was found
            SetResult(VXHD_BAD_HANDLE, "unknown downloader handle " + std::to_string(handle));
            break;
        }
        return 0;
    });
}

void Abort(int32_t handle) {
    WithJob(handle, true, 0, [](DownloadJob& job) {
        job.RequestAbort();
        return 0;
    });
}

void DeleteDownloader(int32_t handle) {
    WithJob(handle, false, 0, [&](DownloadJob&) {
        std::shared_ptr<DownloadJob> job;
        {
            auto& r = Jobs();
            std::lock_guard lock(r.mutex);
            auto it = r.jobs.find(handle);
            if (it == r.jobs.end())
                return 0; // another thread deleted it meanwhile
            job = std::move(it->second);
            r.jobs.erase(it);
        }
        job->Stop();
        return 0;
    });
}

int64_t GetDownloadedSize(int32_t handle) {
    return WithJob(handle, false, std::int64_t{0}, [](DownloadJob& job) { return job.DownloadedSize(); });
}

int32_t GetIsAbort(int32_t handle) {
    return WithJob(handle, false, 0, [](DownloadJob& job) { return job.IsAbort() ? 1 : 0; });
}

int32_t GetIsAborting(int32_t handle) {
    return WithJob(handle, false, 0, [](DownloadJob& job) { return job.IsAborting() ? 1 : 0; });
}

void EnableLimitDownloadSpeed(int32_t handle, int32_t enable) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        job.SetSpeedLimited(enable != 0);
        return 0;
    });
}

void SetOverrideRetryCountLimit(int32_t handle, int32_t times) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        if (times > 0)
            job.SetRetryLimit(times);
        else
            SetResult(VXHD_BAD_ARGUMENT, "retry limit must be above 0");
        return 0;
    });
}

void SetThreadLimit(int32_t handle, int32_t limit) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        if (limit > 0) {
            job.SetThreadLimit(std::min(limit, DownloadJob::kMaxThreads));
            job.Wake();
        } else {
            SetResult(VXHD_BAD_ARGUMENT, "thread limit must be above 0");
        }
        return 0;
    });
}

void SetAllowDownloadInBackground(int32_t handle, int32_t allow) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        job.SetAllowBackground(allow != 0);
        return 0;
    });
}

void SetAllowCarrierDataNetworkDownload(int32_t handle, int32_t allow) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        job.SetAllowCarrierData(allow != 0);
        return 0;
    });
}

void SetSucNotificationStr(int32_t handle, const char* text) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        job.SetSucNotification(Text(text));
        return 0;
    });
}

void SetFailNotificationStr(int32_t handle, const char* text) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        job.SetFailNotification(Text(text));
        return 0;
    });
}

void SetMinMaxClipSize(int32_t handle, int64_t minClipSize, int64_t maxClipSize) {
    WithJob(handle, true, 0, [&](DownloadJob& job) {
        job.SetClipSizes(minClipSize, maxClipSize);
        return 0;
    });
}

void SetDownloadSpeedLimit(int64_t bytesPerSecond) {
    Guarded([&] { LibraryState::Get().speedLimit = bytesPerSecond; });
}

int64_t NativeCalcRealDownloadSize(const char* destPath, int64_t targetSize) {
    std::int64_t remaining = targetSize > 0 ? targetSize : 0;
    Guarded([&] {
        if (!destPath || !*destPath) {
            SetResult(VXHD_BAD_ARGUMENT, "no destination path");
            return;
        }
        remaining = CalcRealDownloadSize(destPath, targetSize);
    });
    return remaining;
}

int32_t SetDownloadPathPrefix(const char* pathPrefix) {
    std::int32_t handle = -1;
    Guarded([&] {
        auto prefix = Text(pathPrefix);
        handle = PathPrefixes::Add(prefix);
        if (handle < 0 && prefix.empty())
            SetResult(VXHD_BAD_ARGUMENT, "empty path prefix");
        else if (handle < 0)
            SetResult(VXHD_INTERNAL, "every path prefix handle has been handed out");
    });
    return handle;
}

void RemoveDownloadPathPrefix(int32_t pathPrefixHandle) {
    Guarded([&] {
        if (!PathPrefixes::Remove(pathPrefixHandle))
            SetResult(VXHD_BAD_HANDLE, "unknown path prefix handle " + std::to_string(pathPrefixHandle));
    });
}

void TestUrlMultipleRangeSupportCount(const char** urls, int32_t urlCount, VxHttpDlRangeCheckFn callback) {
    Guarded([&] {
        EnsureCurl();
        std::thread([list = Texts(urls, urlCount), callback] {
            try {
                for (const auto& url : list)
                    if (!url.empty())
                        CheckMultiRange(url);
            } catch (...) {
                // the check is advisory; the callback still comes
            }
            if (callback && LibraryState::Get().invokeCallbacks.load())
                callback();
        }).detach();
    });
}

const char* GetLastErrorStr(void) {
    return LastErrorText();
}

int32_t VorexHttpDownloaderLastResult(void) {
    return LastResult();
}

const char* VorexHttpDownloaderResultText(int32_t result) {
    switch (result) {
    case VXHD_OK:
        return "ok";
    case VXHD_BAD_HANDLE:
        return "bad handle";
    case VXHD_IN_CALLBACK:
        return "refused inside the downloader's own callback";
    case VXHD_BAD_ARGUMENT:
        return "bad argument";
    case VXHD_BUSY:
        return "downloader is running";
    case VXHD_INTERNAL:
        return "internal failure";
    default:
        return "unknown";
    }
}

const char* VorexHttpDownloaderErrorText(int32_t errorBit) {
    switch (errorBit) {
    case VXHD_ERROR_NONE:
        return "none";
    case VXHD_ERROR_EXCEPTION:
        return "internal failure";
    case VXHD_ERROR_IO:
        return "file input or output failed";
    case VXHD_ERROR_NET:
        return "network failure";
    case VXHD_ERROR_COMBINE_FILE:
        return "pieces could not be combined";
    case VXHD_ERROR_MISSING_FILE:
        return "the mirrors lack the file";
    case VXHD_ERROR_HARD_DISK_FULL:
        return "disk full";
    case VXHD_ERROR_CHECK_FAIL:
        return "checksum mismatch";
    case VXHD_ERROR_REMOVE_OLD_FILE:
        return "old file could not be removed";
    case VXHD_ERROR_RENAME_FINAL_FILE:
        return "final file could not be renamed";
    case VXHD_ERROR_PARAMS:
        return "bad download parameters";
    default:
        return "unknown";
    }
}

void VorexHttpDownloaderSetTimeouts(int32_t connectTimeoutMs, int32_t stallTimeoutMs) {
    Guarded([&] {
        if (connectTimeoutMs > 0)
            LibraryState::Get().connectTimeoutMs = connectTimeoutMs;
        if (stallTimeoutMs > 0)
            LibraryState::Get().stallTimeoutMs = stallTimeoutMs;
    });
}

void VorexHttpDownloaderForgetServers(void) {
    Guarded([] {
        auto& state = LibraryState::Get();
        std::lock_guard lock(state.mutex);
        state.multiRangeByOrigin.clear();
    });
}

} // extern "C"
