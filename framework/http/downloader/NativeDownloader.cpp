/*
 * Forwards download operations to the native library by handle and decides when the shared
 * argument may go back to its pool. The constructor creates the handle and hands down the items;
 * after that the setters and queries pass straight through. Dispose and OnNativeFinish settle
 * between them which one returns the argument, using the flags under m_mutex and a condition
 * variable. Calls into the library, the pool and the argument's own methods are made with that
 * mutex released.
 */
#include "framework/http/downloader/NativeDownloader.h"

#include "framework/http/downloader/DownloadArgPool.h"
#include "framework/http/downloader/NativeDownloadLibrary.h"

namespace Vorex::Framework::Http::HttpDownloader {

NativeDownloader::NativeDownloader(std::shared_ptr<DownloadArg> value) : DownloaderCore(std::move(value)) {
    // Must come before the handle exists, so that the finish handler is already registered when a
    // download can end.
    NativeDownloadLibrary::EnsureSetUp();
    handle = NativeDownloadLibrary::GenerateDownloader(arg->sourceUrls, arg->threadLimit, arg->enableSpeedLimit,
                                                       arg->sucNotificationStr, arg->failNotificationStr);
    NativeDownloadLibrary::AddSplitInfo(handle, arg->items);
}

NativeDownloader::~NativeDownloader() {
    try {
        Dispose();
    } catch (...) {
        // a destructor must not throw; the library is gone only if it never loaded
    }
}

void NativeDownloader::EnableSpeedLimit(bool enable) {
    NativeDownloadLibrary::EnableLimitDownloadSpeed(handle, enable);
}
std::int64_t NativeDownloader::DownloadedSize() const {
    return NativeDownloadLibrary::GetDownloadedSize(handle);
}
// Works on the pointer copied under the lock; the result is 0 once disposed or when no argument is
// set.
std::int64_t NativeDownloader::TargetSize() const {
    auto current = Arg();
    return current ? current->GetTargetSize() : 0;
}
bool NativeDownloader::IsAbort() const {
    return NativeDownloadLibrary::GetIsAbort(handle);
}
bool NativeDownloader::IsAborting() const {
    return NativeDownloadLibrary::GetIsAborting(handle);
}
void NativeDownloader::Start() {
    NativeDownloadLibrary::StartDownload(handle);
}
void NativeDownloader::Abort() {
    NativeDownloadLibrary::Abort(handle);
}
void NativeDownloader::SetOverrideRetryCountLimit(std::int32_t times) {
    NativeDownloadLibrary::SetOverrideRetryCountLimit(handle, times);
}
void NativeDownloader::SetThreadLimit(std::int32_t limit) {
    NativeDownloadLibrary::SetThreadLimit(handle, limit);
}
void NativeDownloader::SetAllowDownloadInBackground(bool allow) {
    NativeDownloadLibrary::SetAllowDownloadInBackground(handle, allow);
}
void NativeDownloader::SetAllowCarrierDataNetworkDownload(bool allow) {
    NativeDownloadLibrary::SetAllowCarrierDataNetworkDownload(handle, allow);
}
void NativeDownloader::SetSucNotificationStr(const std::string& text) {
    NativeDownloadLibrary::SetSucNotificationStr(handle, text);
}
void NativeDownloader::SetFailNotificationStr(const std::string& text) {
    NativeDownloadLibrary::SetFailNotificationStr(handle, text);
}
void NativeDownloader::SetMinMaxClipSize(std::int64_t minClipSize, std::int64_t maxClipSize) {
    NativeDownloadLibrary::SetMinMaxClipSize(handle, minClipSize, maxClipSize);
}

std::shared_ptr<DownloadArg> NativeDownloader::Arg() const {
    std::lock_guard lock(m_mutex);
    return disposed ? nullptr : arg;
}

void NativeDownloader::SetArg(std::shared_ptr<DownloadArg> value) {
    std::lock_guard lock(m_mutex);
    arg = std::move(value);
}

// Accepts null, so callers can pass on a pointer that may be empty. Reset runs first because a
// pooled argument can be handed to another download at once.
void NativeDownloader::Recycle(std::shared_ptr<DownloadArg> value) {
    if (!value)
        return;
    value->Reset();
    DownloadArgPool::ReturnDownloadArg(value);
}

// A second call returns at once, even if the first is still waiting for a finish call to end.
void NativeDownloader::Dispose() {
    {
        std::lock_guard lock(m_mutex);
        if (disposed)
            return;
        disposed = true; // from here no finish call starts on the argument
    }
    NativeDownloadLibrary::DeleteDownloader(handle);
    std::shared_ptr<DownloadArg> done;
    {
        std::unique_lock lock(m_mutex);
        // Waiting here would deadlock: the finish call cannot end while this thread is blocked
        // inside it.
        if (m_inFinish && m_finishThread == std::this_thread::get_id()) {
            m_recycleAfterFinish = true; // disposed from inside our own finish call: its end returns the argument
            return;
        }
        // The predicate covers spurious wakeups and a finish call that ended before the wait
        // began.
        m_finishEnded.wait(lock, [this] { return !m_inFinish; });
        done = std::move(arg);
    }
    Recycle(std::move(done));
}

// The error bits are stored even when the downloader is disposed or has no argument; only the
// OnFinish call is skipped then.
void NativeDownloader::OnNativeFinish(bool success, std::int32_t errorBits) {
    std::shared_ptr<DownloadArg> current;
    {
        std::lock_guard lock(m_mutex);
        error = errorBits;
        if (disposed || !arg)
            return;
        // The local copy keeps the argument alive while OnFinish runs unlocked, so OnFinish may
        // itself call Arg or Dispose without blocking on m_mutex.
        current = arg;
        m_inFinish = true;
        m_finishThread = std::this_thread::get_id();
    }
    // A throwing OnFinish needs the same cleanup as a normal return before the rethrow; with
    // m_inFinish left true, a Dispose on another thread would wait forever.
    try {
        current->OnFinish(success);
    } catch (...) {
        std::shared_ptr<DownloadArg> done;
        {
            std::lock_guard lock(m_mutex);
            m_inFinish = false;
            if (m_recycleAfterFinish)
                done = std::move(arg);
        }
        m_finishEnded.notify_all();
        Recycle(std::move(done));
        throw;
    }
    std::shared_ptr<DownloadArg> done;
    {
        std::lock_guard lock(m_mutex);
        m_inFinish = false;
        // Stays null unless Dispose ran inside OnFinish, and Recycle then does nothing.
        if (m_recycleAfterFinish)
            done = std::move(arg);
    }
    m_finishEnded.notify_all();
    Recycle(std::move(done));
}

} // namespace Vorex::Framework::Http::HttpDownloader
