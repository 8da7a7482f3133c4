/*
 * Remembers per destination folder what was listed, made or resolved, keyed by the folder's path,
 * so that later questions about its files are answered from the maps.
 */
#include "platform/natives/httpdownloader/FolderListings.h"

#include <filesystem>
#include <unordered_set>

namespace VorexHttpDl {

namespace {

std::string FolderOf(const std::string& dest) {
    return std::filesystem::path(dest).parent_path().string();
}

} // namespace

void FolderListings::ListAll(const std::vector<std::string>& dests) {
    std::map<std::string, std::unordered_set<std::string>> wanted;
    for (const auto& d : dests) {
        std::filesystem::path dest(d);
        // Names are grouped by folder first, so a folder with thousands of destinations is still
        // listed once.
        wanted[dest.parent_path().string()].insert(dest.filename().string());
    }
    // A bare file name such as "a.bin" has an empty parent path, which is listed as ".".
    for (auto& [folder, names] : wanted)
        m_folderNames.emplace(folder, ListFolderNames(folder.empty() ? "." : folder, names));
}

const FolderNames& FolderListings::NamesBeside(const std::string& dest) {
    auto folder = FolderOf(dest);
    auto it = m_folderNames.find(folder);
    if (it == m_folderNames.end())
        it = m_folderNames.emplace(folder, ListFolderNames(folder.empty() ? "." : folder, {})).first;
    // The reference stays good while other folders are added, since inserting into a std::map
    // moves no entries.
    return it->second;
}

bool FolderListings::MayExist(const std::string& dest, const std::string& path) {
    const auto& names = NamesBeside(dest);
    // An incomplete listing proves nothing absent, so the answer is then true.
    return !names.complete || names.present.count(std::filesystem::path(path).filename().string()) != 0;
}

const std::string& FolderListings::LinkEscapeOf(const std::string& root, const std::string& dest) {
    auto folder = FolderOf(dest);
    // The line break keeps pairs such as "/a" with "b" and "/ab" with "" from sharing a key.
    auto key = root + '\n' + folder;
    auto it = m_linkEscapes.find(key);
    if (it == m_linkEscapes.end())
        it = m_linkEscapes.emplace(key, LinkEscape(root, folder)).first;
    return it->second;
}

bool FolderListings::MakeFolderOf(const std::string& dest) {
    auto folder = FolderOf(dest);
    if (m_madeFolders.count(folder))
        return true;
    // A failure is not remembered, so the next file of the folder tries again.
    if (!MakeParentFolders(dest))
        return false;
    m_madeFolders.insert(folder);
    return true;
}

} // namespace VorexHttpDl
