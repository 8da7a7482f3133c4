#include "framework/core/report/ReportDataCenter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "framework/core/crypto/EncryptUtil.h"
#include "framework/core/report/ReportConsts.h"
#include "framework/core/report/ReportFiles.h"
#include "framework/core/report/VorexReportConf.h"
#include "framework/core/utility/FileUtil.h"
#include "platform/log/Log.h"

namespace Vorex::Core::ReportSystem {
namespace {

std::string Replace(std::string text, std::string_view placeholder, std::string_view value) {
    const auto at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

bool IsEncryptedName(const std::string& path) {
    return std::filesystem::path(path).filename().string().find(ReportConsts::kEncryptedMark) != std::string::npos;
}

void LogReadError(const std::string& what, const std::string& path) {
    Platform::Log::Error(Replace(Replace(ReportConsts::kReadError, "{0}", what), "{1}", path));
}

} // namespace

ReportDataCenter::ReportDataCenter(ReportDataCenterOptions options)
    : m_options(std::move(options)), m_tags(m_options.tags), m_lastTrim(std::chrono::steady_clock::now()) {
    LoadFolder();
    Trim();
}

void ReportDataCenter::LoadFolder() {
    const bool canDecrypt = IsValidReportCipher(m_options.key, m_options.vector);
    struct Found {
        std::int64_t firstId;
        std::string path;
    };
    std::vector<Found> found;
    for (const auto& path : FileUtil::GetFiles(m_options.folder, ReportConsts::kRecordFilePattern, false)) {
        if (IsEncryptedName(path) && !canDecrypt) {
            Platform::Log::Error(ReportConsts::kNoKeyForFile + std::filesystem::path(path).filename().string());
            continue;
        }
        // Files that cannot be read sort first: reading them for upload logs and deletes them.
        std::int64_t firstId = -1;
        try {
            const ReportBatch batch = ReadFile(path);
            if (!batch.items.empty())
                firstId = batch.items.front().record.numericId;
        } catch (const std::exception&) {
        }
        found.push_back({firstId, path});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.firstId != b.firstId ? a.firstId < b.firstId : a.path < b.path;
    });
    for (auto& f : found)
        m_fileQueue.push_back(std::move(f.path));
}

void ReportDataCenter::SetProject(const std::string& project) {
    std::lock_guard lock(m_mutex);
    m_tags.project = project;
}

void ReportDataCenter::SetChannel(const std::string& channel) {
    std::lock_guard lock(m_mutex);
    m_tags.channel = channel;
}

std::size_t ReportDataCenter::QueuedFileCount() const {
    std::lock_guard lock(m_mutex);
    return m_fileQueue.size();
}

std::vector<std::string> ReportDataCenter::QueuedFiles() const {
    std::lock_guard lock(m_mutex);
    return {m_fileQueue.begin(), m_fileQueue.end()};
}

void ReportDataCenter::Clear() {
    std::lock_guard lock(m_mutex);
    m_fileQueue.clear();
    m_deleteQueue.clear();
}

// ---- Writing (write thread) ----

std::shared_ptr<ReportBatch> ReportDataCenter::NewBatchLocked() {
    const std::string stamp = UtcStamp();
    const char* mark = m_options.encryptData ? ReportConsts::kEncryptedMark : "";
    std::string path;
    // A name left by an earlier run in the same second must not be overwritten.
    do {
        ++m_fileSequence;
        path = m_options.folder + Replace(Replace(Replace(ReportConsts::kRecordFileFormat, "{0}", stamp), "{1}",
                                                  std::to_string(m_fileSequence)),
                                          "{2}", mark);
    } while (std::filesystem::exists(path) || m_unsaved.count(path) != 0 ||
             std::find(m_fileQueue.begin(), m_fileQueue.end(), path) != m_fileQueue.end());
    auto batch = std::make_shared<ReportBatch>();
    batch->path = path;
    m_fileQueue.push_back(path);
    m_writing = batch;
    m_writingSaved = 0;
    return batch;
}

std::string ReportDataCenter::Seal(const std::string& json) const {
    if (!m_options.encryptData)
        return json;
    return EncryptUtil::AesEncrypt(json, m_options.key, m_options.vector);
}

bool ReportDataCenter::WriteBatch(const std::shared_ptr<ReportBatch>& batch) {
    ReportBatch snapshot;
    {
        std::lock_guard lock(m_mutex);
        // A closed batch trimmed away meanwhile is not written back.
        if (batch != m_writing && m_unsaved.count(batch->path) == 0)
            return true;
        snapshot.items = batch->items;
    }
    try {
        ReportFiles::ReplaceText(batch->path, Seal(snapshot.ToJson()));
    } catch (const std::exception& e) {
        Platform::Log::Error(Replace(Replace(ReportConsts::kSaveError, "{0}", e.what()), "{1}", batch->path));
        return false;
    }
    if (!snapshot.items.empty()) {
        const std::int64_t last = snapshot.items.back().record.numericId;
        std::int64_t seen = m_lastWrittenId.load();
        while (last > seen && !m_lastWrittenId.compare_exchange_weak(seen, last)) {
        }
    }
    return true;
}

std::int64_t ReportDataCenter::SavePending(const std::vector<ReportItem>& items) {
    // Closed batches that could not be written last time go first.
    std::vector<std::shared_ptr<ReportBatch>> retry;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [path, batch] : m_unsaved)
            retry.push_back(batch);
    }
    for (const auto& batch : retry)
        if (WriteBatch(batch)) {
            std::lock_guard lock(m_mutex);
            m_unsaved.erase(batch->path);
        }

    std::int64_t lastId = -1;
    for (const auto& item : items) {
        std::shared_ptr<ReportBatch> full;
        std::size_t fullSaved = 0;
        {
            std::lock_guard lock(m_mutex);
            if (!m_writing)
                NewBatchLocked();
            if (m_writing->items.size() >= ReportConsts::kRecordsPerFile) {
                full = m_writing;
                fullSaved = m_writingSaved;
                // Until its file holds every record, the closed batch is read from memory, never from disk.
                if (fullSaved != full->items.size())
                    m_unsaved[full->path] = full;
                NewBatchLocked();
            }
            m_writing->items.push_back(item); // hand-off: the upload thread reads the batch under m_mutex
        }
        if (full && fullSaved != full->items.size() && WriteBatch(full)) {
            std::lock_guard lock(m_mutex);
            m_unsaved.erase(full->path);
        }
        lastId = item.record.numericId;
    }
    std::shared_ptr<ReportBatch> current;
    std::size_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        current = m_writing;
        count = current ? current->items.size() : 0;
    }
    if (current && count > 0 && count != m_writingSaved && WriteBatch(current))
        m_writingSaved = count;
    return lastId;
}

// ---- Reading (upload thread) ----

ReportBatch ReportDataCenter::ReadFile(const std::string& path) const {
    std::string text = FileUtil::LoadFileText(path);
    if (text.empty())
        throw std::runtime_error("empty report file");
    if (IsEncryptedName(path))
        text = EncryptUtil::AesDecrypt(text, m_options.key, m_options.vector);
    ReportBatch batch = ReportBatch::FromJson(text);
    batch.path = path;
    return batch;
}

bool ReportDataCenter::LoadHead() {
    while (true) {
        std::string head;
        {
            std::lock_guard lock(m_mutex);
            if (m_fileQueue.empty())
                return false;
            head = m_fileQueue.front();
            m_readCursor = 0;
            if (m_writing && m_writing->path == head) {
                m_reading = m_writing; // shared with the write thread from here on
                return true;
            }
            if (const auto it = m_unsaved.find(head); it != m_unsaved.end()) {
                m_reading = it->second;
                return true;
            }
        }
        try {
            m_reading = std::make_shared<ReportBatch>(ReadFile(head));
            return true;
        } catch (const std::exception& e) {
            LogReadError(e.what(), head);
        }
        {
            std::lock_guard lock(m_mutex);
            if (!m_fileQueue.empty() && m_fileQueue.front() == head)
                m_fileQueue.pop_front();
        }
        try {
            FileUtil::DeleteFile(head);
        } catch (const std::exception& e) {
            LogReadError(e.what(), head);
        }
    }
}

std::optional<ReportGroup> ReportDataCenter::GetNextGroup(std::int64_t reportedId, std::int32_t uploadSize) {
    MaybeTrim();
    if (!m_reading && !LoadHead())
        return std::nullopt;
    ReportGroup group;
    {
        std::lock_guard lock(m_mutex);
        group.tags = m_tags;
    }
    const std::size_t limit = static_cast<std::size_t>(std::max<std::int32_t>(uploadSize, 1));
    while (group.logs.size() < limit) {
        std::optional<ReportItem> item;
        bool isWriting = false;
        std::int64_t maxId = -1;
        {
            std::lock_guard lock(m_mutex);
            if (m_readCursor < m_reading->items.size())
                item = m_reading->items[m_readCursor];
            else {
                isWriting = m_reading == m_writing;
                for (const auto& it : m_reading->items)
                    maxId = std::max(maxId, it.record.numericId);
            }
        }
        if (!item) {
            if (isWriting)
                break; // the rest of this batch is still to come
            {
                std::lock_guard lock(m_mutex);
                if (!m_fileQueue.empty() && m_fileQueue.front() == m_reading->path)
                    m_fileQueue.pop_front();
                m_deleteQueue.push_back({m_reading->path, maxId});
            }
            m_reading.reset();
            if (!LoadHead())
                break;
            continue;
        }
        const ReportRecord& record = item->record;
        if (record.numericId <= reportedId) {
            ++m_readCursor;
            continue;
        }
        if (group.logs.empty()) {
            group.store = record.store;
            group.topic = item->topic;
        } else if (record.store != group.store || item->topic != group.topic) {
            break; // starts the next group
        }
        group.logs.push_back(record);
        ++m_readCursor;
    }
    return group;
}

void ReportDataCenter::DeleteUploaded(std::int64_t reportedId) {
    std::vector<std::string> done;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_deleteQueue.begin(); it != m_deleteQueue.end();) {
            // A file still to be written waits, or the write would bring it back after the delete.
            if (it->maxId <= reportedId && m_unsaved.count(it->path) == 0) {
                done.push_back(it->path);
                it = m_deleteQueue.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& path : done)
        FileUtil::DeleteFile(path);
}

void ReportDataCenter::MaybeTrim() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastTrim < m_options.trimPeriod)
        return;
    m_lastTrim = now;
    Trim();
}

void ReportDataCenter::Trim() {
    std::vector<std::string> dropped;
    {
        std::lock_guard lock(m_mutex);
        while (m_fileQueue.size() > ReportConsts::kMaxQueuedFiles) {
            dropped.push_back(m_fileQueue.front());
            m_unsaved.erase(m_fileQueue.front());
            m_fileQueue.pop_front();
        }
    }
    if (dropped.empty())
        return;
    m_reading.reset(); // the next group starts at the head file again
    for (const auto& path : dropped)
        FileUtil::DeleteFile(path);
}

} // namespace Vorex::Core::ReportSystem
