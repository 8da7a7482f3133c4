// framework/hotfix/version/InstalledCatalogue.h
//
// InstalledCatalogue — what the update installed in the writable package, by virtual path: the size and MD5 each
// file had when its version was committed, and that version. The version update records the paths a committed
// version touched (a deleted one leaves the catalogue); a check of the installed files ("--verify") compares the
// writable copies with it and fetches what fails again for that version.
// Stored as text lines "<version>\t<size>\t<md5>\t<virtual path>" in kFile of the writable package, replaced
// atomically (written aside, then renamed). A line that does not parse is skipped.
// Threads: main thread (the version update; the check).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vorex::Framework::Hotfix {

class InstalledCatalogue {
public:
    static constexpr const char* kFile = "HotFixTemp/vorex-installed-files.txt";
    // {0} the failure.
    static constexpr const char* kSaveFailed = "save the installed files' catalogue failed: {0}";

    struct Entry {
        std::string version;
        std::int64_t size = 0;
        std::string md5;
        std::string virtualPath;
    };

    // The stored entries, in path order; none when there is no catalogue.
    static std::vector<Entry> Load();
    // Each of `paths` as its writable copy stands now, for `version`; a path without a writable copy leaves.
    static void Record(const std::vector<std::string>& paths, const std::string& version);
};

} // namespace Vorex::Framework::Hotfix
