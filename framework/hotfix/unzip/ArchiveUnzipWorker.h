// framework/hotfix/unzip/ArchiveUnzipWorker.h
//
// ArchiveUnzipWorker — unpacks a Zstandard archive through the native archive extractor (VorexArchiveUtil) on one
// pool thread; the extractor refuses unsafe entry names itself (WrongArchiveFile). The native job's errors map to
// the flags: IOException, RemoveOldFile, RenameFinalFile → IOError; HardDiskFull → HardDiskFull; ArchiveNotExist
// → ArchiveNotExist; WrongArchiveFile → WrongArchive. A run starts only when the archive's unpacked size is below
// the free space; otherwise it ends at once with HardDiskFull.
// Threads: see IUnzipWorker; `disposed` is read and written with full barriers. Dispose releases the native job
// once; the destructor disposes.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "framework/hotfix/unzip/IUnzipWorker.h"

namespace Vorex::Framework::Hotfix {

class ArchiveUnzipWorker final : public IUnzipWorker, public std::enable_shared_from_this<ArchiveUnzipWorker> {
public:
    static constexpr const char* kDisposed = "_handle is disposed";

    explicit ArchiveUnzipWorker(std::string archivePath);
    ~ArchiveUnzipWorker() override;

    std::string OutputFolder() const override { return m_outputFolder; }
    std::string ArchivePath() const override { return m_archivePath; }
    UnzipErrorFlags ErrorFlags() override;
    std::int64_t TotalSize() override;
    std::int64_t ExtractedSize() override;
    std::int64_t ElapsedMilliseconds() const override { return m_elapsedMs.load(); }
    void Setup(const std::string& outputFolder, std::function<void()> onFinish, const std::string& firstFileName,
               PathRewrite pathRewrite) override;
    void Start() override;
    void Dispose();

private:
    void Run();

    std::string m_archivePath;
    std::string m_outputFolder;
    std::atomic<std::int32_t> m_error{0};
    std::atomic<std::int64_t> m_elapsedMs{0};
    std::atomic<std::int64_t> m_totalSize{0};
    std::atomic<std::int64_t> m_extractedSize{0};
    std::function<void()> m_onFinish;
    std::atomic<std::chrono::steady_clock::time_point> m_startedAt{};
    std::int32_t m_jobId = -1;
    std::atomic<bool> m_disposed{false};
};

} // namespace Vorex::Framework::Hotfix
