// framework/hotfix/base/ReplacedFiles.h
//
// ReplacedFiles — what a version's patch replaced in the writable package, kept until the version is committed,
// so that a version refused at its end (its code did not prove genuine) can be undone: every file it replaced or
// deleted comes back as it was, every file it added goes, and the old version stays runnable.
//
// Before a change touches the writable copy of a path, Keep(path) notes it once: an existing copy is kept as a
// hard link (a copy where links fail) under "HotFixTemp/Replaced/kept/<path>", a path without a writable copy is
// marked under "HotFixTemp/Replaced/added/<path>". A second Keep of the same path changes nothing, so what is kept
// is the old version's file however often a killed run repeats a change. The replacing moves delete the name and
// move the new file in, which leaves the kept link's bytes untouched.
// Restore() puts the kept files back and removes the added ones, then Drop(); Drop() alone forgets them (the
// version was committed). Both are idempotent, so a run killed in the middle of either repeats it.
//
// Failures are logged and do not raise: a file that could not be kept is not restorable, which a refused version
// then reports through Restore's count of files it could not put back.
// Threads: any; calls for different paths may run at once (the patch step's consumer and its main thread).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace Vorex::Framework::Hotfix {

class ReplacedFiles {
public:
    static constexpr const char* Folder = "HotFixTemp/Replaced";
    // {0} the path, {1} the failure.
    static constexpr const char* kKeepFailed = "keep the replaced file {0} failed: {1}";
    static constexpr const char* kRestoreFailed = "restore the replaced file {0} failed: {1}";

    // Notes the writable copy of `virtualPath` (or its absence) before a change replaces or deletes it.
    static void Keep(const std::string& virtualPath);
    // Puts every kept file back, removes every added one, then forgets them. Returns how many could not be put
    // back (logged).
    static std::size_t Restore();
    // Forgets what was kept.
    static void Drop();
    // Whether anything is kept.
    static bool Any();
    // The virtual paths noted (kept or added), in no order.
    static std::vector<std::string> Paths();
};

} // namespace Vorex::Framework::Hotfix
