/*
 * Moves records from callers to disk and from disk to the log service. Report stamps a record and
 * queues it in memory; the write thread takes the whole queue, stores the highest id, saves the
 * records and signals the upload thread. That thread builds a group above the reported id, posts
 * it and raises the reported id on success, or holds on to the group and retries. The running flag
 * ends both loops, and whoever clears it must also wake the threads.
 */
#include "framework/core/report/ReportManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/report/ReportDataCenter.h"
#include "framework/core/report/ReportFiles.h"
#include "framework/core/report/ReportIdStore.h"
#include "framework/core/report/ReportSender.h"
#include "framework/core/report/ReportTags.h"
#include "framework/core/report/ReportUtil.h"
#include "framework/core/utility/FileUtil.h"
#include "platform/log/Log.h"
#include "platform/net/HttpStatus.h"

namespace Vorex::Core::ReportSystem {
namespace {

// Replaces the first occurrence only; text without the placeholder comes back unchanged.
std::string Replace(std::string text, std::string_view placeholder, std::string_view value) {
    const auto at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

// The store as one URL path segment.
std::string EscapeSegment(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned char so that bytes from 0x80 up give valid table indexes. A space (0x20)
    // becomes "%20": high half 2, low half 0.
    for (const unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

} // namespace

ReportManager& ReportManager::Instance() {
    static ReportManager instance;
    return instance;
}

// A configuration that fails to load is logged and leaves the manager stopped, so construction
// does not throw for it and Report simply returns.
ReportManager::ReportManager(ReportManagerOptions options) : m_options(std::move(options)) {
    try {
        m_conf = ReportUtil::LoadConf();
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string("[ReportManager] ") + ReportUtil::kConfigFileName + ": " + e.what());
        return;
    }
    if (m_conf.enable)
        Start();
}

ReportManager::~ReportManager() {
    Stop();
    // Both threads use members of this object, and destroying a std::thread that is still joinable
    // terminates the process.
    JoinThreads();
    // The hub is held weakly, so it may already be gone; then there is nothing to unregister.
    if (auto hub = m_quitHub.lock())
        hub->UnRegisterOnApplicationQuit(Action(this, [] {}));
}

void ReportManager::Start() {
    // Checked before anything is created: with encryption on and an invalid key or vector, the
    // system stays off instead of writing records.
    if (m_conf.encryptData && !IsValidReportCipher(m_conf.encryptKey, m_conf.encryptVector)) {
        Platform::Log::Error(ReportConsts::kBadCipherSettings);
        return;
    }
    if (!FileSystem::OuterPackage::IsInitialized()) {
        Platform::Log::Error("[ReportManager] the writable package is not initialised; the report system does not "
                             "start");
        return;
    }
    try {
        const std::string folder = FileSystem::OuterPackage::GetRealPath(ReportConsts::kReportFolder);
        FileUtil::EnsureFolder(folder);
        // Must run before the write thread starts, or it could delete a temporary that is about to
        // be renamed.
        ReportFiles::DeleteTemporaries(folder);
        m_idStore = std::make_unique<ReportIdStore>(folder);

        ReportDataCenterOptions center;
        center.folder = folder;
        center.encryptData = m_conf.encryptData;
        center.key = m_conf.encryptKey;
        center.vector = m_conf.encryptVector;
        center.tags = ReportTags::FromEngine();
        center.tags.project = m_conf.projectName;
        center.tags.channel = m_conf.channelName;
        center.trimPeriod = m_options.trimPeriod;
        m_dataCenter = std::make_unique<ReportDataCenter>(std::move(center));

        SetUploadSize(m_conf.uploadSize);
        SetUploadInterval(m_conf.uploadInterval);
        // Numbering goes on from the last run: with 41 stored, the first record gets 42. No lock
        // is needed yet, because Report returns before touching m_lastId until the running flag is
        // set.
        m_lastId = m_idStore->GetGrownId();
        m_sender = m_options.sender ? m_options.sender : std::make_shared<CurlReportSender>();
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string("[ReportManager][Start] ") + e.what());
        // Back to the never-started state; the setters and getters test m_dataCenter for null.
        m_dataCenter.reset();
        m_idStore.reset();
        return;
    }

    // Set before the threads start: the upload loop would exit at once on a false flag, and the
    // write loop after one pass.
    m_running.store(true);
    if (m_options.registerQuit) {
        try {
            auto hub = VorexCore::InstancePtr();
            hub->RegisterOnApplicationQuit(Action(this, [this] { Stop(); }));
            m_quitHub = hub;
        } catch (const std::exception& e) {
            // Without the registration the system still runs; the destructor then has to do the
            // stopping.
            Platform::Log::Warning(std::string("[ReportManager] no quit registration: ") + e.what());
        }
    }
    m_writeThread = std::thread([this] { DoWriteThread(); });
    m_uploadThread = std::thread([this] { DoUploadThread(); });
}

void ReportManager::SetUploadSize(std::int32_t value) {
    m_uploadSize.store(std::max(value, 1));
}

void ReportManager::SetUploadInterval(std::int32_t value) {
    m_uploadInterval.store(std::max(value, 1));
}

void ReportManager::SetProject(const std::string& project) {
    if (m_dataCenter)
        m_dataCenter->SetProject(project);
}

void ReportManager::SetChannel(const std::string& channel) {
    if (m_dataCenter)
        m_dataCenter->SetChannel(channel);
}

void ReportManager::SetAccount(std::uint64_t uId, const std::string& userName) {
    std::lock_guard lock(m_reportMutex);
    m_uId = uId;
    m_userName = userName;
}

void ReportManager::SetPlayerName(const std::string& playerName) {
    std::lock_guard lock(m_reportMutex);
    m_playerName = playerName;
}

void ReportManager::Report(const std::string& store, const std::string& topic, const std::string& hint) {
    if (!m_running.load())
        return;
    // Tested before an id is taken, so banned records leave no gaps in the numbering.
    if (std::find(m_conf.bannedStores.begin(), m_conf.bannedStores.end(), store) != m_conf.bannedStores.end())
        return;
    ReportItem item;
    item.topic = topic;
    // Taken outside the lock, so with several callers the times may be slightly out of step with
    // the ids; the id gives the order.
    item.record.time = ReportRecord::FormatTime(std::chrono::system_clock::now());
    item.record.hint = hint;
    item.record.store = store;
    {
        std::lock_guard lock(m_reportMutex);
        const std::int64_t id = ++m_lastId; // 64-bit: never wraps
        item.record.numericId = id;
        item.record.id = std::to_string(id);
        item.record.uid = std::to_string(m_uId);
        item.record.userName = m_userName;
        item.record.playerName = m_playerName;
        m_pending.push_back(std::move(item)); // hand-off: caller -> write thread
    }
    // Signalled after the lock is released, so the woken thread does not run straight into it.
    m_writeSignal.Set();
}

void ReportManager::Stop() {
    RequestStop();
    JoinThreads();
}

void ReportManager::RequestStop() {
    // The exchange lets only the first caller through, so a stop from the upload thread and one
    // from the owner do not both run the shutdown steps.
    if (m_running.exchange(false)) {
        if (m_dataCenter)
            m_dataCenter->Clear();
        {
            std::lock_guard lock(m_urlMutex);
            m_urls.clear();
        }
        if (m_sender)
            m_sender->Abort();
        // The flag is already false here, so each woken thread sees the stop. The upload thread
        // may be in its pause or waiting on its signal, the write thread on its own; missing one
        // of these wakes could leave a join waiting.
        m_pause.Wake();
        m_writeSignal.Set();
        m_uploadSignal.Set();
    }
}

void ReportManager::JoinThreads() {
    // Lets several callers stop at once: the later one waits here, then finds the threads no
    // longer joinable.
    std::lock_guard lock(m_joinMutex);
    for (std::thread* thread : {&m_writeThread, &m_uploadThread})
        if (thread->joinable())
            thread->join();
}

std::int64_t ReportManager::LastWrittenId() const {
    return m_dataCenter ? m_dataCenter->LastWrittenId() : -1;
}

std::vector<std::string> ReportManager::QueuedFiles() const {
    return m_dataCenter ? m_dataCenter->QueuedFiles() : std::vector<std::string>{};
}

// ---- Write thread ----

void ReportManager::SavePendingItems() {
    std::vector<ReportItem> items;
    {
        std::lock_guard lock(m_reportMutex);
        // Takes the whole queue in one swap, so callers are not held up by disk work. Several
        // signals may merge into one wake without losing records.
        items.swap(m_pending);
    }
    if (items.empty())
        return;
    // The grown id is stored before the records: a process killed in between skips ids but never hands out an
    // id that a record on disk already has.
    try {
        // The queue is in id order, so the last item has the highest id.
        m_idStore->StoreGrownId(items.back().record.numericId);
    } catch (const std::exception& e) {
        // A failed id write is only logged; the records are still saved below.
        Platform::Log::Error(std::string(ReportConsts::kWriteThreadError) + e.what());
    }
    m_dataCenter->SavePending(items);
}

void ReportManager::DoWriteThread() {
    while (true) {
        m_writeSignal.WaitOne();
        // Read before saving, not after. If a stop arrives during the save, its signal stays set
        // and causes one more pass, which picks up records queued since the swap.
        const bool stopping = !m_running.load();
        try {
            // On stop the records already queued are still written, so the next run uploads them.
            SavePendingItems();
            m_uploadSignal.Set();
        } catch (const std::exception& e) {
            Platform::Log::Error(std::string(ReportConsts::kWriteThreadError) + e.what());
        }
        if (stopping)
            break;
    }
}

// ---- Upload thread ----

void ReportManager::Pause(std::chrono::milliseconds duration) {
    // A stop (the running flag cleared, then a wake) ends the pause at once.
    (void)m_pause.WaitUntil([this] { return !m_running.load(); }, duration);
}

std::string ReportManager::UploadUrl(const ReportGroup& group) {
    // The upload thread fills this map while a stop on another thread may clear it; the URL is
    // returned as a copy, so it outlives a clear.
    std::lock_guard lock(m_urlMutex);
    auto it = m_urls.find(group.store);
    if (it == m_urls.end()) {
        std::string url =
            Replace(Replace(Replace(ReportConsts::kUrlFormat, "{0}", group.tags.project), "{1}", m_conf.endPoint),
                    "{2}", EscapeSegment(group.store));
        it = m_urls.emplace(group.store, std::move(url)).first;
    }
    return it->second;
}

// Returns true only for status 200. A group with ids 5 to 9 then moves the reported id to 9, and
// the next group starts above it. Any other outcome returns false and the caller keeps the group.
bool ReportManager::Send(const ReportGroup& group) {
    const ReportPostResult result = m_sender->Post(UploadUrl(group), group.ToJson());
    if (!result.responded) {
        Platform::Log::Error(std::string(ReportConsts::kWebError) + result.error);
        return false;
    }
    if (result.status == 200) {
        m_idStore->SetReportedId(group.LastId());
        return true;
    }
    const std::string name = Platform::HttpStatusName(result.status);
    // Answers below 400 other than 200, such as 302, also count as not sent.
    if (result.status < 400) {
        Platform::Log::Error(std::string(ReportConsts::kSendError) + name);
        return false;
    }
    Platform::Log::Error(std::string(ReportConsts::kWebError) + "the log service answered (" +
                         std::to_string(result.status) + ") " + Platform::HttpReasonPhrase(result.status));
    Platform::Log::Error(std::string(ReportConsts::kWebError) + name);
    // This runs on the upload thread, which cannot join itself, so only the stop request is made
    // here.
    if (result.status == 403 || result.status == 404)
        RequestStop(); // the threads end by themselves; the owner joins them
    return false;
}

void ReportManager::DoUploadThread() {
    std::optional<ReportGroup> group;
    bool retrying = false;
    while (m_running.load()) {
        // The signal starts set, so the first pass looks for files of earlier runs without waiting
        // for a write. A retry skips the wait because its group is already in hand and no new
        // write may ever come.
        if (!retrying)
            m_uploadSignal.WaitOne();
        if (!m_running.load())
            break;
        bool sent = false;
        try {
            // Cleared before the group is built: a write from here on sets it again, so no write is missed.
            if (!retrying)
                m_uploadSignal.Reset();
            const std::int64_t reportedId = m_idStore->GetReportedId();
            m_dataCenter->DeleteUploaded(reportedId);
            if (!retrying) {
                group = m_dataCenter->GetNextGroup(reportedId, UploadSize());
                // The signal was reset above, so this goes back to waiting until the write thread
                // sets it again.
                if (!group || group->logs.empty())
                    continue;
            }
            sent = Send(*group);
        } catch (const std::exception& e) {
            Platform::Log::Error(std::string(ReportConsts::kUploadThreadError) + e.what());
            // With a group in hand, an exception falls through as not sent and leads to a retry
            // after the delay.
            if (!group || group->logs.empty())
                continue; // nothing taken yet: wait for the next write
        }
        // A stop during the post ends the loop here; an unsent group is still covered by its
        // record files.
        if (!m_running.load())
            break;
        if (sent) {
            retrying = false;
            group.reset();
            m_uploadSignal.Set(); // more records may be waiting
            // With a unit of 1000 ms and an interval of 5, the wait is 5 seconds.
            Pause(m_options.intervalUnit * UploadInterval());
        } else {
            // The same group again: the reported id never moves past a record that was not sent.
            retrying = true;
            Pause(m_options.retryDelay);
        }
    }
}

} // namespace Vorex::Core::ReportSystem
