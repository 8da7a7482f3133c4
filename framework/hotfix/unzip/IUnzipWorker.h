// framework/hotfix/unzip/IUnzipWorker.h
//
// IUnzipWorker — unpacks one downloaded patch archive into a folder on the thread pool; the zip form
// (ZipUnzipWorker) and the Zstandard form (ArchiveUnzipWorker) look the same to the unpack step. Failures are
// flags ORed into the worker's error word (UnzipErrorFlags), never raised; the finish action runs once per Start,
// on a pool thread (or at once on the caller's thread when the worker already has an error).
// Threads: Setup and Start from one thread; the sizes and flags may be read from any thread while it runs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Vorex::Framework::Hotfix {

enum class UnzipErrorFlags : std::int32_t {
    None = 0,
    IOError = 1,         // a read or write failed; the step fails (and retries once)
    HardDiskFull = 2,    // no room left; the step waits for free space, then runs again
    WrongArchive = 4,    // corrupt, empty, unsafe or oversized entries; download the archive again
    ArchiveNotExist = 8, // no archive at the path; download it again
};

// The highest set flag (ArchiveNotExist above WrongArchive above HardDiskFull above IOError); None when none.
UnzipErrorFlags TopPriorityOf(UnzipErrorFlags flags);
// A flag word by its names: "None", "IOError", or several joined by ", " in ascending order.
std::string UnzipErrorFlagsName(UnzipErrorFlags flags);

class IUnzipWorker {
public:
    using PathRewrite = std::function<std::string(const std::string&)>;

    virtual ~IUnzipWorker() = default;
    virtual std::string OutputFolder() const = 0;
    virtual std::string ArchivePath() const = 0;
    virtual UnzipErrorFlags ErrorFlags() = 0;
    UnzipErrorFlags TopPriorityError() { return TopPriorityOf(ErrorFlags()); }
    // Uncompressed bytes of the archive's files.
    virtual std::int64_t TotalSize() = 0;
    virtual std::int64_t ExtractedSize() = 0;
    // Of the last run; 0 before one.
    virtual std::int64_t ElapsedMilliseconds() const = 0;
    // `firstFileName` (may be empty) is unpacked before all other files; `pathRewrite` (may be empty) maps each
    // target path. Creates the output folder when missing.
    virtual void Setup(const std::string& outputFolder, std::function<void()> onFinish,
                       const std::string& firstFileName, PathRewrite pathRewrite) = 0;
    virtual void Start() = 0;
};

} // namespace Vorex::Framework::Hotfix
