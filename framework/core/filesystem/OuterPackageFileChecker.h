// framework/core/filesystem/OuterPackageFileChecker.h
//
// OuterPackageFileChecker — checks the writable package against the checksum records (RedundantFileCheckSumInfo)
// on a thread-pool thread and hands the result to the main thread. Reached through
// VFileSystem::CheckOuterPackageFile once Install() has run.
//
//     VFileSystem::CheckOuterPackageFile([](std::int32_t result) { /* main thread */ },
//                                        OuterPackageFileCheckType::All, nullptr);
//
// For each entry of the writable record, in the record's order (onProcess(n, total) first, on the worker):
// - subpackage file: present with a wrong MD5 -> SubpackageFileError, the file deleted (so it is downloaded
//   again); missing -> SubpackageInComplete, unless the new build carries it in its first package with the same
//   checksum;
// - first-package file: present with a wrong MD5, or missing while the two records disagree (a patched version
//   should be there) -> FirstpackagePatchFileError, which ends the check and is reported alone.
// A SubpackageFileError clears the subpackage service's ready-tag folder. No or unreadable records ->
// MissingCheckSumInfo; a failure during the check -> Exception alone.
// Record paths are data: each is resolved through VirtualPath before a file is hashed or deleted; a refused
// path is logged and skipped. Checksums compare without regard to case (both are hex digits).
// Threads: Launch from the main thread (the hub must exist or be creatable there). Several checks may run at
// once; the check takes no lock.
#pragma once
#include <cstdint>
#include <functional>

namespace Vorex::Core::FileSystem {

enum class OuterPackageFileCheckType : std::int32_t {
    All = 0,
    // Only files that are not subpackage files.
    FirstPackage = 1,
    // Only subpackage files.
    SubPackage = 2,
};

// Flags.
enum class OuterPackageFileCheckResult : std::int32_t {
    None = 0,
    Exception = 1,
    MissingCheckSumInfo = 2,
    SubpackageInComplete = 4,
    SubpackageFileError = 8,
    FirstpackagePatchFileError = 16,
};

class OuterPackageFileChecker {
public:
    static constexpr const char* kOnFinishNull = "[OuterPackageFileChecker] onFinish can not be null";
    // {0}, {1}: "True" or "False".
    static constexpr const char* kMissingCheckSumInfo =
        "try check outerpackage files but outer == null({0})  inner == null({1})";
    // {0} the result flags so far (a number), {1} the file path.
    static constexpr const char* kMissingFile = "[OuterPackageFileChecker][Check] Result: {0} Missing file: {1}";
    static constexpr const char* kNoHub = "[OuterPackageFileChecker] no main-thread hub to report to: ";

    using FinishCallback = std::function<void(std::int32_t result)>;
    using ProcessCallback = std::function<void(std::int32_t index, std::int32_t total)>;

    // One run's state.
    struct CheckContext {
        FinishCallback onFinish;
        std::int32_t result = static_cast<std::int32_t>(OuterPackageFileCheckResult::None);
    };

    // Queues the check; onFinish(result) later runs on the main thread. A null onFinish is logged
    // (kOnFinishNull) and nothing runs. checkType is an OuterPackageFileCheckType value; any other value is
    // reported as Exception.
    static void Launch(FinishCallback onFinish, std::int32_t checkType, ProcessCallback onProcess);
    // Makes VFileSystem::CheckOuterPackageFile run Launch.
    static void Install();
};

} // namespace Vorex::Core::FileSystem
