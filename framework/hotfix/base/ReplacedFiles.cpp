#include "framework/hotfix/base/ReplacedFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "framework/core/base/TextFormat.h"
#include "framework/hotfix/base/HotfixLogger.h"
#include "framework/hotfix/base/HotfixPaths.h"

namespace Vorex::Framework::Hotfix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKept = "kept";
constexpr const char* kAdded = "added";

fs::path Root() {
    return fs::path(HotfixPaths::WritableRealPath(ReplacedFiles::Folder));
}

// The files under `folder`, as paths relative to it.
std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(fs::relative(it->path(), folder, ec));
    return files;
}

} // namespace

void ReplacedFiles::Keep(const std::string& virtualPath) {
    try {
        const fs::path root = Root();
        const fs::path kept = root / kKept / virtualPath;
        const fs::path added = root / kAdded / virtualPath;
        if (fs::exists(kept) || fs::exists(added))
            return;
        const fs::path live = HotfixPaths::WritableRealPath(virtualPath);
        if (fs::is_regular_file(live)) {
            fs::create_directories(kept.parent_path());
            const fs::path partial = kept.string() + HotfixPaths::TempFileSuffix;
            std::error_code ec;
            fs::remove(partial, ec);
            fs::create_hard_link(live, partial, ec);
            if (ec)
                fs::copy_file(live, partial);
            fs::rename(partial, kept); // the kept name appears whole or not at all
        } else {
            fs::create_directories(added.parent_path());
            std::ofstream(added).flush();
        }
    } catch (const std::exception& e) {
        HotfixLogger::LogError({Core::FormatNumbered(kKeepFailed, {virtualPath, e.what()})});
    }
}

std::size_t ReplacedFiles::Restore() {
    std::size_t failed = 0;
    fs::path root;
    try {
        root = Root();
    } catch (const std::exception& e) {
        HotfixLogger::LogError({Core::FormatNumbered(kRestoreFailed, {Folder, e.what()})});
        return 1;
    }
    for (const fs::path& relative : FilesUnder(root / kAdded)) {
        std::error_code ec;
        fs::remove(HotfixPaths::WritableRealPath(relative.generic_string()), ec);
        if (!ec)
            fs::remove(root / kAdded / relative, ec);
        if (ec) {
            ++failed;
            HotfixLogger::LogError({Core::FormatNumbered(kRestoreFailed, {relative.generic_string(), ec.message()})});
        }
    }
    for (const fs::path& relative : FilesUnder(root / kKept)) {
        if (relative.string().ends_with(HotfixPaths::TempFileSuffix))
            continue; // a keep that never finished: its file was not replaced yet
        std::error_code ec;
        const fs::path live = HotfixPaths::WritableRealPath(relative.generic_string());
        fs::create_directories(live.parent_path(), ec);
        fs::rename(root / kKept / relative, live, ec);
        if (ec) {
            ++failed;
            HotfixLogger::LogError({Core::FormatNumbered(kRestoreFailed, {relative.generic_string(), ec.message()})});
        }
    }
    if (failed == 0)
        Drop();
    return failed;
}

void ReplacedFiles::Drop() {
    try {
        std::error_code ec;
        fs::remove_all(Root(), ec);
    } catch (const std::exception&) {
        // no writable package: nothing was kept
    }
}

std::vector<std::string> ReplacedFiles::Paths() {
    std::vector<std::string> paths;
    try {
        for (const char* part : {kKept, kAdded})
            for (const fs::path& relative : FilesUnder(Root() / part))
                if (!relative.string().ends_with(HotfixPaths::TempFileSuffix))
                    paths.push_back(relative.generic_string());
    } catch (const std::exception&) {
        // no writable package: nothing was kept
    }
    return paths;
}

bool ReplacedFiles::Any() {
    try {
        std::error_code ec;
        return fs::is_directory(Root(), ec) && !fs::is_empty(Root(), ec);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace Vorex::Framework::Hotfix
