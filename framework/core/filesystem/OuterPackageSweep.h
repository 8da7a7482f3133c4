// framework/core/filesystem/OuterPackageSweep.h
//
// OuterPackageSweep — the deleting half of the writable package's clean-ups. OuterPackage decides when a
// clean-up runs (a requested full clean-up, a changed build) and hands the sweep what it keeps; the sweep
// walks the package and deletes the rest:
//   - a folder goes whole unless something retained or checked lies in it (a folder of the retained list is
//     never entered);
//   - a file goes unless it is retained, or it lies under a check folder while both checksum records list it
//     with the same checksum and the new built-in package does not carry it itself;
//   - a symbolic link is never followed out of the package: it goes as a whole or stays.
// Paths in the sets are real paths with "/" separators; containment is a plain substring test, as it has
// always been. Paths that came from callbacks or records are confined to the writable root before anything
// is deleted; a refused one is logged and skipped.
// Errors: every failed deletion is logged and makes the result false; the sweep goes on with the rest.
// Threads: the launcher's clean-up step, main thread, before the framework starts.
#pragma once
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/core/filesystem/OuterPackage.h"

namespace Vorex::Core::FileSystem {

class RedundantFileCheckSumInfo;

class OuterPackageSweep {
public:
    // What one sweep keeps and checks.
    struct SweepSets {
        const std::unordered_set<std::string>& retainFiles;
        const std::vector<std::string>& retainDirs;
        const std::vector<std::string>& checkDirs;
        // The built-in and the writable checksum records; either missing turns the checksum rule off.
        const RedundantFileCheckSumInfo* inner;
        const RedundantFileCheckSumInfo* outer;
    };

    // Deletes, under `folder`, what `sets` does not keep. False when a deletion failed (logged).
    static bool SweepDirectory(const std::string& folder, const SweepSets& sets);

    // Deletes the files that each force-delete function lists (real paths inside the writable root; others
    // are logged and skipped). False, and the remaining functions skipped, when a function throws; false
    // also when a deletion failed.
    static bool ForceDeleteRegisteredFiles(std::span<const OuterPackage::PathListFunc> funcs);

    // Gathers the retain functions' real paths ("\" to "/") into retainPaths, and the ones that are existing
    // folders into retainDirs too. A function that throws is logged and skipped.
    static void CollectRetainedPaths(std::span<const OuterPackage::PathListFunc> funcs,
                                     std::vector<std::string>& retainPaths, std::vector<std::string>& retainDirs);

    // Deletes the writable copies whose checksum in the pending patch record ("_Temp") differs from the
    // writable record's: the unfinished patch changed them. Nothing without both records.
    static void DeleteFilesChangedByPendingPatch(const RedundantFileCheckSumInfo* outer);

    // Calls each after-clear callback in order; one that throws is logged and the rest still run.
    static void InvokeAfterClearCallbacks(std::span<const OuterPackage::AfterClearFunc> callbacks);
};

} // namespace Vorex::Core::FileSystem
