// platform/natives/httpdownloader/DownloadJob.h
//
// DownloadJob — one downloader of the C interface: its mirror URLs, ranges and settings, and the thread that
// runs the transfer (see VorexHttpDownloader.h for the behaviour callers see).
// Threads: configuration and queries from any thread; the transfer state belongs to the job's own thread.
// Queries read atomics only, so a finish callback may call them.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VorexHttpDl {

struct RangeSpec {
    std::vector<std::string> parts;
    std::int32_t prefixHandle = -1;
    std::int64_t from = 0;
    std::int64_t to = 0; // inclusive
    std::string md5;     // lower-case hex, empty for none
    std::uint32_t crc32 = 0;
    bool hasCrc32 = false;
};

struct JobSettings {
    std::vector<std::string> urls;
    std::string sucNotification;
    std::string failNotification;
    bool allowBackground = true;
    bool allowCarrierData = true;
};

class DownloadJob : public std::enable_shared_from_this<DownloadJob> {
public:
    static constexpr std::uint32_t kTag = 0x44485856; // "VXHD"
    static constexpr std::int32_t kDefaultThreads = 4;
    static constexpr std::int32_t kMaxThreads = 64;

    DownloadJob(std::int32_t handle, JobSettings settings, std::int32_t threadLimit, bool speedLimited);
    ~DownloadJob();

    // False once Stop has begun: the handle is deleted.
    bool IsValid() const { return m_tag.load() == kTag; }
    std::int32_t Handle() const { return m_handle; }

    // False while running.
    bool AddRange(RangeSpec range);
    enum class StartResult { Started, Running, Deleted };
    // Refused while running, and for good once Stop has begun (a start that found the job before a
    // concurrent delete must not run it after the delete returned).
    StartResult Start();
    void RequestAbort();
    // Marks the job deleted, asks it to stop and waits for the thread, or, on the job's own thread, lets it
    // end by itself.
    void Stop();

    std::int64_t DownloadedSize() const { return m_held.load(); }
    bool IsAbort() const { return m_abortRequested.load() && !m_running.load(); }
    bool IsAborting() const { return m_abortRequested.load() && m_running.load(); }

    void SetSpeedLimited(bool on) { m_speedLimited = on; }
    void SetRetryLimit(std::int32_t times) { m_retryOverride = times; }
    void SetThreadLimit(std::int32_t limit) { m_threadLimit = limit; }
    void SetClipSizes(std::int64_t minClip, std::int64_t maxClip);
    void SetAllowBackground(bool allow);
    void SetAllowCarrierData(bool allow);
    void SetSucNotification(const std::string& text);
    void SetFailNotification(const std::string& text);

    // Wakes the transfer loop (an abort or a new limit).
    void Wake();

private:
    struct Outcome {
        bool success = false;
        std::int32_t errorBits = 0;
        std::string text;
    };
    void Run();
    Outcome Execute();

    std::atomic<std::uint32_t> m_tag{kTag}; // cleared under m_mutex by Stop, so Start sees it
    const std::int32_t m_handle;

    std::mutex m_mutex;
    JobSettings m_settings;          // under m_mutex
    std::vector<RangeSpec> m_ranges; // under m_mutex
    std::thread m_thread;            // under m_mutex
    void* m_multi = nullptr;         // the running CURLM, for wake-ups; under m_mutex

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_abortRequested{false};
    std::atomic<std::int64_t> m_held{0};
    std::atomic<bool> m_speedLimited;
    std::atomic<std::int32_t> m_threadLimit;
    std::atomic<std::int32_t> m_retryOverride{0};
    std::atomic<std::int64_t> m_minClip{1 << 20};
    std::atomic<std::int64_t> m_maxClip{8 << 20};

    friend class Transfer;
};

} // namespace VorexHttpDl
