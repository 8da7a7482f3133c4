#include "platform/natives/archive/EntryBatches.h"

#include <sys/stat.h>

namespace Platform::Natives::Archive {

// An entry is kept apart from those before it when its name equals one of theirs, lies inside one of their
// files or around one of their entries; it stands alone when it is a link, goes outside the output folder,
// or passes through a link already there (another name may reach the same file through it).
std::pair<std::size_t, bool> EntryBatches::Form(std::size_t begin) {
    using Kind = Planned::Kind;
    std::unordered_set<std::string_view> files;
    std::unordered_set<std::string_view> folders;
    for (std::size_t i = begin; i < m_plan.size(); ++i) {
        const Planned& p = m_plan[i];
        if (p.kind == Kind::None)
            continue;
        const bool link = p.kind == Kind::Symlink || p.kind == Kind::Hardlink;
        if (link || p.key.empty() || PassesThroughLink(p.key))
            return i == begin ? std::pair{i + 1, link} : std::pair{i, false};
        const std::string_view key = p.key;
        const bool insideAFile = !ForEachFolderOf(key, [&](std::string_view f) { return !files.count(f); });
        if (files.count(key) || insideAFile || (p.kind == Kind::File && folders.count(key)))
            return {i, false};
        if (p.kind == Kind::File)
            files.insert(key);
        else
            folders.insert(key);
        ForEachFolderOf(key, [&](std::string_view f) {
            folders.insert(f);
            return true;
        });
    }
    return {m_plan.size(), false};
}

// True when a folder on the way to `key` is a symbolic link now. Folders found real (or missing: they will
// be made real) are remembered until a link entry is extracted.
bool EntryBatches::PassesThroughLink(std::string_view key) {
    return !ForEachFolderOf(key, [&](std::string_view folder) {
        if (m_realFolders.count(folder))
            return true;
        struct stat st {};
        const std::string path = m_outputPath + "/" + std::string(folder);
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return false;
        m_realFolders.insert(folder);
        return true;
    });
}

} // namespace Platform::Natives::Archive
