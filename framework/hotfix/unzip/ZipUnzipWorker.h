// framework/hotfix/unzip/ZipUnzipWorker.h
//
// ZipUnzipWorker — unpacks a zip archive with several pool tasks that share one queue of entries. Every task
// opens the archive on its own handle (one zip handle must never serve two threads). Each file is written under
// target + ".unzipTemp" and moved into place when complete.
// Entry names come from a downloaded archive: each is resolved under the output folder (VirtualPath::Resolve)
// before any folder or file is made; a refused name (".." parts, absolute paths, drive letters, NUL) and an entry
// that yields more bytes than it declares are WrongArchive. A full disk is HardDiskFull, other failures IOError;
// the first failure stops the other tasks; files already moved into place stay.
// Threads: see IUnzipWorker. The run keeps the worker alive until its finish action has returned.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "framework/hotfix/unzip/IUnzipWorker.h"

namespace Vorex::Framework::Hotfix {

class ZipUnzipWorker final : public IUnzipWorker, public std::enable_shared_from_this<ZipUnzipWorker> {
public:
    static constexpr const char* kTempSuffix = ".unzipTemp";
    static constexpr std::size_t kBufferSize = 2048;
    // Followed by the failure's text.
    static constexpr const char* kTaskFailed = "TryHandleException Fail.\r\n";
    static constexpr const char* kOpenFailed = "ZipUnzipWorker cannot read the archive: ";

    // `threads` above 0 sets the task count, otherwise the processor count is used.
    ZipUnzipWorker(std::string archivePath, int threads);

    std::string OutputFolder() const override { return m_outputFolder; }
    std::string ArchivePath() const override { return m_archivePath; }
    UnzipErrorFlags ErrorFlags() override { return static_cast<UnzipErrorFlags>(m_error.load()); }
    std::int64_t TotalSize() override { return m_totalSize; }
    std::int64_t ExtractedSize() override { return m_extractedSize.load(); }
    std::int64_t ElapsedMilliseconds() const override { return m_elapsedMs.load(); }
    void Setup(const std::string& outputFolder, std::function<void()> onFinish, const std::string& firstFileName,
               PathRewrite pathRewrite) override;
    void Start() override;

    int ThreadCount() const { return m_threadCount; }

private:
    struct Entry;
    void Run();
    void SetError(UnzipErrorFlags flag) { m_error.fetch_or(static_cast<std::int32_t>(flag)); }

    std::string m_archivePath;
    std::string m_outputFolder;
    std::atomic<std::int32_t> m_error{0};
    std::atomic<std::int64_t> m_elapsedMs{0};
    std::int64_t m_totalSize = 0;
    std::atomic<std::int64_t> m_extractedSize{0};
    std::function<void()> m_onFinish;
    std::string m_firstFileName;
    PathRewrite m_pathRewrite;
    int m_threadCount = 1;
};

} // namespace Vorex::Framework::Hotfix
