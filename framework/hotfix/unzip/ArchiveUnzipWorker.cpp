/*
 * Unpacks one archive on a thread pool thread and lets other threads ask for its size, progress
 * and errors meanwhile. The constructor gets a job id from the archive library, Setup attaches the
 * output folder and callbacks to that job, and Start checks for errors and disk space before
 * queuing Run. An id above 0 means there is a job to ask; once the worker is disposed, the getters
 * return the last values saved. Setup has to come before Start, and the worker must be owned by a
 * shared_ptr, because Start calls shared_from_this.
 */
#include "framework/hotfix/unzip/ArchiveUnzipWorker.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <chrono>
#include <utility>

#include "framework/core/archive/VorexArchiveUtil.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "platform/io/FileSystem.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Hotfix {

using Archive = Core::VorexArchiveUtil;

namespace {

// Several library errors fold into one flag: failing to remove an old file or to rename the final
// one is reported as IOError, like a plain read or write failure.
UnzipErrorFlags FlagOf(Archive::ErrorType error) {
    switch (error) {
    case Archive::ErrorType::IOException:
    case Archive::ErrorType::RemoveOldFile:
    case Archive::ErrorType::RenameFinalFile:
        return UnzipErrorFlags::IOError;
    case Archive::ErrorType::HardDiskFull:
        return UnzipErrorFlags::HardDiskFull;
    case Archive::ErrorType::ArchiveNotExist:
        return UnzipErrorFlags::ArchiveNotExist;
    case Archive::ErrorType::WrongArchiveFile:
        return UnzipErrorFlags::WrongArchive;
    case Archive::ErrorType::None:
        break;
    }
    return UnzipErrorFlags::None;
}

} // namespace

ArchiveUnzipWorker::ArchiveUnzipWorker(std::string archivePath) : m_archivePath(std::move(archivePath)) {
    if (Platform::FileSystem::Exists(m_archivePath))
        m_jobId = Archive::GenerateExtractHelper(m_archivePath);
    else
        m_error |= static_cast<std::int32_t>(UnzipErrorFlags::ArchiveNotExist);
}

ArchiveUnzipWorker::~ArchiveUnzipWorker() {
    Dispose();
}

// Flags are only added, never cleared, so an error seen once stays even if the library later
// reports another. A missing archive is flagged in the constructor and has no job to ask.
UnzipErrorFlags ArchiveUnzipWorker::ErrorFlags() {
    if (!m_disposed.load() && m_jobId > 0)
        m_error |= static_cast<std::int32_t>(FlagOf(Archive::GetTopPriorityError(m_jobId)));
    return static_cast<UnzipErrorFlags>(m_error.load());
}

// The total is asked for until the library gives a positive value, then kept. The extracted size
// below changes during the run and is fetched on each call.
std::int64_t ArchiveUnzipWorker::TotalSize() {
    if (!m_disposed.load() && m_jobId > 0 && m_totalSize.load() <= 0)
        m_totalSize = Archive::VorexArchiveGetAllFileSize(m_jobId);
    return m_totalSize.load();
}

std::int64_t ArchiveUnzipWorker::ExtractedSize() {
    if (!m_disposed.load() && m_jobId > 0)
        m_extractedSize = Archive::VorexArchiveGetCurExtractSize(m_jobId);
    return m_extractedSize.load();
}

void ArchiveUnzipWorker::Setup(const std::string& outputFolder, std::function<void()> onFinish,
                               const std::string& firstFileName, PathRewrite pathRewrite) {
    m_outputFolder = outputFolder;
    m_onFinish = std::move(onFinish);
    if (!m_outputFolder.empty() && !Platform::FileSystem::DirectoryExists(m_outputFolder))
        Platform::FileSystem::CreateDirectory(m_outputFolder);
    if (m_disposed.load() || m_jobId <= 0)
        return;
    Archive::SetOutputPath(m_jobId, m_outputFolder);
    if (!firstFileName.empty())
        Archive::SetFirstUnzipFileName(m_jobId, firstFileName);
    // The callback holds a plain this pointer. The shared pointer captured by the queued task
    // keeps the worker alive while the extraction calls it.
    if (m_onFinish)
        Archive::SetFinishCallback(m_jobId, [this] {
            // On the library's thread, before the extraction call returns: the time is taken here so that the
            // finish action already sees it.
            m_elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                m_startedAt.load())
                              .count();
            m_onFinish();
        });
    if (pathRewrite)
        Archive::SetModifyFileUnzipPathFunc(m_jobId, std::move(pathRewrite));
}

void ArchiveUnzipWorker::Start() {
    if (ErrorFlags() != UnzipErrorFlags::None) {
        if (m_onFinish)
            m_onFinish();
        return;
    }
    // Equality counts as full: 100 bytes to unpack with 100 free is refused. The finish action
    // then runs on the caller's thread, before Start returns.
    if (TotalSize() >= DiskUtilsBridge::CheckAvailableSpaceBytes()) {
        m_error |= static_cast<std::int32_t>(UnzipErrorFlags::HardDiskFull);
        if (m_onFinish)
            m_onFinish();
        return;
    }
    Platform::ThreadPool::QueueUserWorkItem([self = shared_from_this()] { self->Run(); });
}

void ArchiveUnzipWorker::Run() {
    // Dispose may have run between queuing and this point and deleted the job, so its id must not
    // be used. The finish action is still called, so the waiting side hears of the end.
    if (m_disposed.load()) {
        HotfixLogger::LogError({kDisposed});
        m_error |= static_cast<std::int32_t>(UnzipErrorFlags::IOError);
        if (m_onFinish)
            m_onFinish();
        return;
    }
    // Set before the extraction begins, because the finish callback subtracts it to get the
    // elapsed time.
    m_startedAt = std::chrono::steady_clock::now();
    Archive::VorexArchiveExtract(m_jobId); // the library calls the finish action before it returns
}

void ArchiveUnzipWorker::Dispose() {
    // The atomic exchange lets only the first caller go on, so the job is deleted once even when
    // the destructor follows an explicit call.
    if (m_disposed.exchange(true))
        return;
    if (m_jobId > 0) {
        // The final size and error are read before the job is deleted, since the id can't be asked
        // afterwards.
        m_extractedSize = Archive::VorexArchiveGetCurExtractSize(m_jobId);
        m_error |= static_cast<std::int32_t>(FlagOf(Archive::GetTopPriorityError(m_jobId)));
        Archive::DeleteVorexArchiveExtractHelper(m_jobId);
    }
}

} // namespace Vorex::Framework::Hotfix
