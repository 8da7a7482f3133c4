/*
 * Sorts one archive header into a Planned record. The stored name is checked first; folders then
 * leave early, and hard links, symbolic links, skipped types and files are told apart in that
 * order. A refusal is recorded in the shared failures and gives nullopt, while an entry with
 * nothing to write still gives a record, of kind None, so that the caller can go on.
 */
#include "platform/natives/archive/EntryPlanner.h"

#include <archive.h>
#include <archive_entry.h>

#include "platform/natives/archive/ArchiveLog.h"
#include "platform/natives/archive/ArchiveReader.h"
#include "platform/natives/archive/CallbackScope.h"
#include "platform/natives/archive/EntryPath.h"
#include "platform/natives/archive/ExtractFailures.h"

namespace Platform::Natives::Archive {

std::optional<Planned> EntryPlanner::Plan(const Reader& reader, archive_entry* entry, std::int64_t index,
                                          std::string name) {
    using Kind = Planned::Kind;
    const bool raw = reader.raw;
    Planned p;
    p.index = index;
    p.name = std::move(name);
    // With output folder "/out", the name "./a//b" becomes "a/b" here and the path "/out/a/b"
    // below.
    const std::optional<std::string> relative = SafeEntryPath(p.name);
    if (!relative) {
        m_failures.Fail(VXA_ERROR_WRONG_ARCHIVE_FILE,
                        "refused entry " + Quote(p.name) + ": its path leaves the output folder");
        return std::nullopt;
    }
    if (relative->empty())
        return p; // "." itself
    const mode_t type = archive_entry_filetype(entry);
    p.path = m_config.outputPath + "/" + *relative;
    // Folders do not pass through the path callback, so their key is simply the checked relative
    // path. For a raw reader the header's type is ignored.
    if (type == AE_IFDIR && !raw) {
        p.kind = Kind::Folder;
        p.key = *relative;
        return p;
    }
    const char* hardlink = archive_entry_hardlink_utf8(entry);
    if (!hardlink)
        hardlink = archive_entry_hardlink(entry);
    // Tested before the other types, because a hard link's header can carry the type of a regular
    // file. The target is another name in the archive, so it is resolved from the output folder,
    // not from the link's own.
    if (hardlink && *hardlink) {
        const std::optional<std::string> target = SafeEntryPath(hardlink);
        if (!target || target->empty()) {
            m_failures.Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "refused link " + Quote(p.name) + ": its target " +
                                                              Quote(hardlink) + " leaves the output folder");
            return std::nullopt;
        }
        p.kind = Kind::Hardlink;
        p.target = m_config.outputPath + "/" + *target;
    } else if (type == AE_IFLNK && !raw) {
        const char* target = archive_entry_symlink_utf8(entry);
        if (!target)
            target = archive_entry_symlink(entry);
        p.target = target ? target : "";
        if (!IsSafeLinkTarget(p.target)) {
            m_failures.Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "refused link " + Quote(p.name) + ": its target " +
                                                              Quote(p.target) + " leaves the output folder");
            return std::nullopt;
        }
        p.kind = Kind::Symlink;
    } else if (type != AE_IFREG && !raw) {
        ArchiveLog::Warning("VorexArchive job " + std::to_string(m_jobId) + ": skipped " + Quote(p.name) +
                            ": not a file, folder or link");
        p.path.clear();
        return p;
    } else {
        p.kind = Kind::File;
    }
    if (archive_entry_is_data_encrypted(entry) && m_config.password.empty()) {
        m_failures.Fail(VXA_ERROR_WRONG_ARCHIVE_FILE,
                        "entry " + Quote(p.name) + " is encrypted and no password was given");
        return std::nullopt;
    }
    // The key comes from the replaced path, so it tells where the entry really lands.
    p.path = ModifiedPath(p.path);
    p.key = KeyOf(p.path);
    return p;
}

std::string EntryPlanner::KeyOf(const std::string& path) const {
    const std::string& root = m_config.outputPath;
    // The root must end at a "/": for "/out", the path "/out/a" passes, "/output/a" fails and
    // "/out/" is too short. The length test also keeps the index root.size() within the path.
    if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
        return {};
    return SafeEntryPath(std::string_view(path).substr(root.size() + 1)).value_or(std::string());
}

std::string EntryPlanner::ModifiedPath(const std::string& path) {
    if (!m_config.modifyPath)
        return path;
    CallbackScope scope(m_jobId);
    const char* replaced = m_config.modifyPath(m_jobId, path.c_str());
    // A null or empty answer keeps the planned path. The text is copied before the scope ends.
    return (replaced && *replaced) ? std::string(replaced) : path;
}

} // namespace Platform::Natives::Archive
