// framework/core/report/ReportManager.h
//
// ReportManager — the report system's entry point: short report records (store, topic, hint, stamped with an id,
// the UTC time and the player's identity) are written by a write thread into record files of the report folder
// "vorex_report/" in the writable package, and uploaded in groups by an upload thread to the log service at
// "http://<project>.<endPoint>/logstores/<store>/track". Records written but not yet accepted by the service are
// uploaded by a later run; the ids already accepted are remembered in the folder.
//
//     ReportManager::Instance().SetAccount(uid, "name");
//     ReportManager::Instance().Report(ReportConsts::Store::HOTFIX, ReportConsts::Topic::DEFAULT, "patch failed");
//
// Lifecycle: creation loads VorexReportConfig.json (ReportUtil) and, when `enable` is set, starts the two threads
// and registers Stop on the hub's application-quit list. It runs until Stop: on quit, on a 403 or 404 answer, or
// when the manager is destroyed. Nothing restarts it within the run. Disabled or stopped, Report does nothing.
// Uploads: a group that gets 200 moves the reported id to its last record; any other answer or a failure keeps
// it and sends the same group again after the retry delay (30 s), so the reported id never passes an unsent
// record. After a success the thread waits the upload interval.
//
// Threads: Report, the setters and the getters may be called from any thread. Ids are handed out and records
// queued under one lock, so the queue, the files and the uploads keep id order. Stop may be called from any other
// thread and joins both threads; a stop on a 403 or 404 answer only ends them, and Stop or the destructor joins.
// Creation and destruction belong to the main thread (the quit registration).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/report/ReportConsts.h"
#include "framework/core/report/ReportRecord.h"
#include "framework/core/report/VorexReportConf.h"
#include "platform/threading/Events.h"
#include "platform/threading/Sleeper.h"

namespace Vorex::Core {
class VorexCore;
}

namespace Vorex::Core::ReportSystem {

class IReportSender;
class ReportDataCenter;
struct ReportGroup;
class ReportIdStore;

struct ReportManagerOptions {
    // Length of one second of `uploadInterval`.
    std::chrono::milliseconds intervalUnit{1000};
    // Wait before a group that was not sent is sent again.
    std::chrono::milliseconds retryDelay{30000};
    // Record files are trimmed to the newest 30 at start and then at most this often.
    std::chrono::milliseconds trimPeriod{std::chrono::hours(2)};
    // Posts groups; null: CurlReportSender (the platform's HTTP client).
    std::shared_ptr<IReportSender> sender;
    // Registers Stop on the hub's application-quit list (needs the hub, main thread).
    bool registerQuit = true;
};

class ReportManager {
public:
    // The one manager, created on first use.
    static ReportManager& Instance();

    // A manager of its own (tools, tests): loads the configuration and starts when it is enabled.
    explicit ReportManager(ReportManagerOptions options = {});
    ~ReportManager();
    ReportManager(const ReportManager&) = delete;
    ReportManager& operator=(const ReportManager&) = delete;

    std::int32_t UploadSize() const { return m_uploadSize.load(); }
    // Stores at least 1.
    void SetUploadSize(std::int32_t value);
    std::int32_t UploadInterval() const { return m_uploadInterval.load(); }
    // Stores at least 1.
    void SetUploadInterval(std::int32_t value);

    // Tag of the current and later groups; nothing when the system never started.
    void SetProject(const std::string& project);
    void SetChannel(const std::string& channel);
    // Identity stamped on later records.
    void SetAccount(std::uint64_t uId, const std::string& userName);
    void SetPlayerName(const std::string& playerName);

    // Queues a record unless the system is not running or `store` is banned; returns at once.
    void Report(const std::string& store, const std::string& topic, const std::string& hint);

    // Ends the system: records already queued are written (kept for the next run), and both threads are joined.
    // Not to be called on the report system's own threads.
    void Stop();
    bool IsRunning() const { return m_running.load(); }

    // Highest record id written to a record file (-1 when none); for diagnostics and tests.
    std::int64_t LastWrittenId() const;
    // Record files queued for upload; for diagnostics and tests.
    std::vector<std::string> QueuedFiles() const;

private:
    void Start();
    // Clears the running flag and wakes both threads; joins nothing.
    void RequestStop();
    void DoWriteThread();
    void DoUploadThread();
    void SavePendingItems();
    bool Send(const ReportGroup& group);
    // Waits `duration` of the wait clock between uploads, or until Stop.
    void Pause(std::chrono::milliseconds duration);
    std::string UploadUrl(const ReportGroup& group);
    void JoinThreads();

    ReportManagerOptions m_options;
    VorexReportConf m_conf; // read-only after construction
    std::atomic<std::int32_t> m_uploadSize{1};
    std::atomic<std::int32_t> m_uploadInterval{1};
    std::atomic<bool> m_running{false};

    std::unique_ptr<ReportIdStore> m_idStore;
    std::unique_ptr<ReportDataCenter> m_dataCenter;
    std::shared_ptr<IReportSender> m_sender;

    Platform::ManualResetEvent m_uploadSignal{true};
    Platform::AutoResetEvent m_writeSignal{false};
    Platform::Sleeper m_pause; // the waits between uploads (wait clock); Stop wakes it
    std::thread m_writeThread;
    std::thread m_uploadThread;
    std::mutex m_joinMutex;

    std::mutex m_urlMutex;
    std::map<std::string, std::string> m_urls; // store -> upload URL; under m_urlMutex

    // Callers of Report -> write thread: ids and the pending queue under one lock, so queue order is id order.
    std::mutex m_reportMutex;
    std::vector<ReportItem> m_pending; // under m_reportMutex
    std::int64_t m_lastId = -1;        // under m_reportMutex
    std::string m_userName;            // under m_reportMutex
    std::string m_playerName;          // under m_reportMutex
    std::uint64_t m_uId = 0;           // under m_reportMutex

    std::weak_ptr<VorexCore> m_quitHub;
};

} // namespace Vorex::Core::ReportSystem
