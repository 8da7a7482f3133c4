// platform/natives/archive/ExtractJob.h
//
// ExtractJob — one archive extraction: its configuration, its sizes and error bits, and the extraction
// itself. Extract runs the work on a thread of its own (and, for a zip, on a few more that share batches of
// entries that cannot affect each other) and waits for it, finish callback included. The result is that of
// extracting the entries one after another in archive order, whatever the number of threads.
// Threads: every member may be called from any thread. Configuration is written under m_mutex and copied
// when an extraction starts; while one runs, the setters refuse. Sizes and error bits are atomics that the
// extraction threads update and any thread reads.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/natives/archive/VorexArchive.h"

namespace Platform::Natives::Archive {

class ExtractJob {
public:
    ExtractJob(std::int32_t id, std::string archivePath);
    ExtractJob(const ExtractJob&) = delete;
    ExtractJob& operator=(const ExtractJob&) = delete;

    std::int32_t Id() const { return m_id; }

    // Each returns false, nothing changed, while the job is extracting.
    bool SetOutputPath(std::string path);
    bool SetFirstFileName(std::string name);
    bool SetPassword(std::string password);
    bool SetFinishCallback(VxArchiveFinishFn callback);
    bool SetModifyPathCallback(VxArchiveModifyPathFn callback);

    // Reads all entry headers and keeps the sum of the file sizes; sets error bits when the archive
    // cannot be read.
    std::int64_t CalcAllFileSize();
    // The kept sum, computed on first use.
    std::int64_t GetAllFileSize();
    std::int64_t CurExtractSize() const { return m_curSize.load(); }
    std::int32_t Error() const { return m_error.load(); }

    // Runs the extraction and returns at its end; false (nothing done) when one is already running.
    bool Extract();

    // The job whose callback the calling thread is inside, or 0.
    static std::int32_t CallbackJobOfThisThread();

    struct Config {
        std::string archivePath;
        std::string outputPath;
        std::string firstFileName;
        std::string password;
        VxArchiveFinishFn finish = nullptr;
        VxArchiveModifyPathFn modifyPath = nullptr;
    };

    // Used by the extraction (ExtractJob.cpp).
    void AddError(std::int32_t bits) { m_error.fetch_or(bits); }
    void AddExtracted(std::int64_t bytes) { m_curSize.fetch_add(bytes); }

private:
    template <class F> bool Configure(F&& change);
    void RunExtraction(const Config& config);

    const std::int32_t m_id;
    mutable std::mutex m_mutex;
    Config m_config;           // under m_mutex
    bool m_running = false;    // under m_mutex
    bool m_totalKnown = false; // under m_mutex
    std::int64_t m_total = 0;  // under m_mutex
    std::atomic<std::int64_t> m_curSize{0};
    std::atomic<std::int32_t> m_error{0};
};

} // namespace Platform::Natives::Archive
