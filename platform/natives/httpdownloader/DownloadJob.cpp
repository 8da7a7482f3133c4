#include "platform/natives/httpdownloader/DownloadJob.h"

#include <algorithm>
#include <exception>

#include <curl/curl.h>

#include "platform/natives/httpdownloader/LibraryState.h"
#include "platform/natives/httpdownloader/Transfer.h"

namespace VorexHttpDl {

DownloadJob::DownloadJob(std::int32_t handle, JobSettings settings, std::int32_t threadLimit, bool speedLimited)
    : m_handle(handle), m_settings(std::move(settings)), m_speedLimited(speedLimited),
      m_threadLimit(threadLimit > 0 ? std::min(threadLimit, kMaxThreads) : kDefaultThreads) {}

DownloadJob::~DownloadJob() {
    m_tag = 0;
    if (m_thread.joinable())
        m_thread.detach(); // only reached when the last reference is the job's own thread
}

bool DownloadJob::AddRange(RangeSpec range) {
    std::lock_guard lock(m_mutex);
    if (m_running.load())
        return false;
    m_ranges.push_back(std::move(range));
    return true;
}

DownloadJob::StartResult DownloadJob::Start() {
    std::thread old;
    {
        std::lock_guard lock(m_mutex);
        if (!IsValid())
            return StartResult::Deleted;
        if (m_running.load())
            return StartResult::Running;
        old = std::move(m_thread);
    }
    if (old.joinable())
        old.join(); // the previous run has ended (m_running false); its thread is finishing its callback
    std::lock_guard lock(m_mutex);
    if (!IsValid())
        return StartResult::Deleted;
    if (m_running.load())
        return StartResult::Running;
    m_abortRequested = false;
    m_held = 0;
    m_running = true;
    m_thread = std::thread([self = shared_from_this()] { self->Run(); });
    return StartResult::Started;
}

void DownloadJob::Run() {
    Outcome outcome;
    try {
        JobSettings settings;
        std::vector<RangeSpec> ranges;
        {
            std::lock_guard lock(m_mutex);
            settings = m_settings;
            ranges = m_ranges;
        }
        Transfer transfer(*this, std::move(settings), std::move(ranges));
        outcome = transfer.Run();
    } catch (const std::exception& e) {
        outcome = {false, VXHD_ERROR_EXCEPTION, std::string("internal failure: ") + e.what()};
    } catch (...) {
        outcome = {false, VXHD_ERROR_EXCEPTION, "internal failure"};
    }
    m_running = false;
    auto& state = LibraryState::Get();
    auto callback = state.finishCallback.load();
    if (callback && state.invokeCallbacks.load()) {
        SetLastErrorText(outcome.text);
        CallbackHandleOfThisThread() = m_handle;
        try {
            callback(m_handle, outcome.success ? 1 : 0, outcome.errorBits);
        } catch (...) {
            // a callback that throws must not end the process from a library thread
        }
        CallbackHandleOfThisThread() = 0;
    }
}

void DownloadJob::RequestAbort() {
    if (!m_running.load())
        return;
    m_abortRequested = true;
    Wake();
}

void DownloadJob::Wake() {
    std::lock_guard lock(m_mutex);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void DownloadJob::Stop() {
    std::thread thread;
    {
        // Under the mutex that Start holds while it checks the tag: a start either ran before (its thread is
        // taken and joined here) or sees the job deleted.
        std::lock_guard lock(m_mutex);
        m_tag = 0;
        thread = std::move(m_thread);
    }
    RequestAbort();
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach(); // inside our own callback: the thread holds the job until it returns
    else
        thread.join();
}

void DownloadJob::SetClipSizes(std::int64_t minClip, std::int64_t maxClip) {
    if (minClip > 0)
        m_minClip = minClip;
    if (maxClip > 0)
        m_maxClip = maxClip;
    if (m_maxClip.load() < m_minClip.load())
        m_maxClip = m_minClip.load();
}

void DownloadJob::SetAllowBackground(bool allow) {
    std::lock_guard lock(m_mutex);
    m_settings.allowBackground = allow;
}

void DownloadJob::SetAllowCarrierData(bool allow) {
    std::lock_guard lock(m_mutex);
    m_settings.allowCarrierData = allow;
}

void DownloadJob::SetSucNotification(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_settings.sucNotification = text;
}

void DownloadJob::SetFailNotification(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_settings.failNotification = text;
}

} // namespace VorexHttpDl
