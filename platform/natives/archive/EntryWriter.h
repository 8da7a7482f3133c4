// platform/natives/archive/EntryWriter.h
//
// EntryWriter — writes what a planned entry asks for: its folders, a file's bytes into a temporary file beside
// its final name (renamed over it once complete), or a link made the same way. A file whose entry is not kept
// (a failure, or an earlier entry failed on another thread) leaves no partial file and leaves the job's
// extracted count again.
// Threads: one writer serves every thread of a run; each call uses the caller's reader, buffer and folder
// cache, and a temporary name of the caller's slot, so that threads never write the same file.
#pragma once
#include <string>
#include <unordered_set>
#include <vector>

struct archive_entry;

namespace Platform::Natives::Archive {

class ExtractFailures;
class ExtractJob;
struct Planned;
struct Reader;

// Folders made (or found) by one thread.
using FolderCache = std::unordered_set<std::string>;

class EntryWriter {
public:
    EntryWriter(ExtractJob& job, ExtractFailures& failures) : m_job(job), m_failures(failures) {}

    // Writes what `p` asks for, the entry `entry` that `reader` stands at; false (failure recorded) when it
    // cannot. `slotIndex` tells the caller's temporary names apart from other threads'.
    bool Apply(Reader& reader, archive_entry* entry, std::vector<char>& buffer, FolderCache& folders, const Planned& p,
               unsigned slotIndex);

private:
    bool WriteFile(Reader& reader, archive_entry* entry, const std::string& name, const std::string& temp,
                   const std::string& path, std::vector<char>& buffer);
    bool Commit(const std::string& temp, const std::string& path);
    bool MakeFolders(const std::string& folder, FolderCache& known);

    ExtractJob& m_job;
    ExtractFailures& m_failures;
};

} // namespace Platform::Natives::Archive
