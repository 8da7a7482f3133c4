// platform/natives/httpdownloader/FolderListings.h
//
// FolderListings — what one run knows of its destination folders: one listing per folder (which files a range
// may leave beside its destination are there), the folders made, and where a folder's links lead. Each is
// taken once a run, so that many ranges of one folder cost one look.
// Threads: one per transfer, used by the transfer's thread.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/natives/httpdownloader/DestPaths.h"

namespace VorexHttpDl {

class FolderListings {
public:
    // Lists every folder of `dests` once, noting whether each destination itself is there.
    void ListAll(const std::vector<std::string>& dests);
    // The listing of the folder of `dest`, taken on first use when ListAll did not.
    const FolderNames& NamesBeside(const std::string& dest);
    const std::set<std::string>& TempNamesOf(const std::string& dest) { return NamesBeside(dest).temp; }
    // False only when the run's listing shows that nothing stands at `path` (a file beside `dest`).
    bool MayExist(const std::string& dest, const std::string& path);
    // LinkEscape of the folder of `dest` below `root`, found once per folder.
    const std::string& LinkEscapeOf(const std::string& root, const std::string& dest);
    // Makes the folder of `dest` unless this run made or found it already; false with errno set.
    bool MakeFolderOf(const std::string& dest);

private:
    std::map<std::string, FolderNames> m_folderNames; // folder -> what it held, listed once a run
    std::set<std::string> m_madeFolders;              // folders made (or found) this run
    std::map<std::string, std::string> m_linkEscapes; // prefix and folder -> LinkEscape, once a run
};

} // namespace VorexHttpDl
