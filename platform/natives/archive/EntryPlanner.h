// platform/natives/archive/EntryPlanner.h
//
// EntryPlanner — decides from an entry's header alone, before any of its bytes are read, what the entry asks
// for: a folder, a file, a link, or nothing; where it goes (after the path callback); and whether it is
// refused (a path or link target that leaves the output folder, an encrypted entry without a password).
// Threads: any thread of the run; it keeps no state of its own, and a refusal goes to the run's failures.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/natives/archive/ExtractJob.h"

struct archive_entry;

namespace Platform::Natives::Archive {

class ExtractFailures;
struct Reader;

// What one entry asks for.
struct Planned {
    enum class Kind { None, Folder, File, Symlink, Hardlink };
    std::int64_t index = -1; // in the archive
    std::string name;        // as stored
    Kind kind = Kind::None;  // None: "." itself, or a type that is skipped
    std::string path;        // where it goes, after the path callback
    std::string key;         // that path below the output folder, normalised; empty when it lies elsewhere
    std::string target;      // a symbolic link's target, or the existing path a hard link names
};

// The proper prefixes of a "/"-separated key ("a", "a/b" for "a/b/c"), as views into it; false as soon as
// `folder` returns false.
template <class F> bool ForEachFolderOf(std::string_view key, F&& folder) {
    for (std::size_t slash = key.find('/'); slash != std::string_view::npos; slash = key.find('/', slash + 1))
        if (!folder(key.substr(0, slash)))
            return false;
    return true;
}

class EntryPlanner {
public:
    // `config`'s output folder has no trailing "/".
    EntryPlanner(const ExtractJob::Config& config, std::int32_t jobId, ExtractFailures& failures)
        : m_config(config), m_jobId(jobId), m_failures(failures) {}

    // What the entry `entry` at `index` of `reader`, named `name`, asks for; none (failure recorded) when it is
    // refused.
    std::optional<Planned> Plan(const Reader& reader, archive_entry* entry, std::int64_t index, std::string name);

private:
    // The path below the output folder, normalised; empty when it lies elsewhere or climbs with "..".
    std::string KeyOf(const std::string& path) const;
    std::string ModifiedPath(const std::string& path);

    const ExtractJob::Config& m_config;
    const std::int32_t m_jobId;
    ExtractFailures& m_failures;
};

} // namespace Platform::Natives::Archive
