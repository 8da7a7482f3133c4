/*
 * Reads and writes the settings record through VFileSystem and merges in what other files
 * contribute. Loading parses the JSON, fixes the order of the check folders, then expands the
 * retain-file names into paths. Saving writes a cleaned copy. No state is kept between calls apart
 * from the constant preload list.
 */
#include "framework/core/filesystem/FileSystemSetting.h"

#include <algorithm>

#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"

namespace Vorex::Core::FileSystem {

namespace {

// Erases only the first match, so a name listed twice still appears once further down.
void MoveToFront(std::vector<std::string>& list, const std::string& name) {
    const auto it = std::find(list.begin(), list.end(), name);
    if (it != list.end())
        list.erase(it);
    list.insert(list.begin(), name);
}

// Appends the PathList of each named retain file. The names come from the settings file, so they are checked
// like every other path read from a file before they are opened.
void AppendRetainFiles(const std::vector<std::string>& names, std::vector<std::string>& target) {
    for (const auto& name : names) {
        // A refused name throws here and ends the whole load, before that file is opened.
        const std::string virtualPath = VirtualPath::Check(VFileSystem::GetVorexSettingPath(name));
        const std::string text = VFileSystem::ReadAllText(virtualPath, TextEncoding::UTF8);
        const auto list = Platform::JsonRecord::FromJson<RetainPathList>(text);
        target.insert(target.end(), list.PathList.begin(), list.PathList.end());
    }
}

void DropEmpty(std::vector<std::string>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::string& s) { return s.empty(); }), list.end());
}

} // namespace

const std::vector<std::string>& FileSystemSetting::PreloadFilePathList() {
    static const std::vector<std::string> list{FileSystemSettingPath};
    return list;
}

FileSystemSettingConfig FileSystemSetting::LoadLocalConfig() {
    // With no file, the defaults already hold both folders in order and name no retain files, so
    // the steps below have nothing to add.
    if (!VFileSystem::ExistsFile(FileSystemSettingPath))
        return FileSystemSettingConfig{};
    const std::string text = VFileSystem::ReadAllText(FileSystemSettingPath, TextEncoding::UTF8);
    auto config = Platform::JsonRecord::FromJson<FileSystemSettingConfig>(text);
    // Whatever the file says, the list starts "Bundles", "VorexSetting".
    MoveToFront(config.CheckFileDirectoryList, kVorexSetting);
    // Goes second so that it ends up first: {"Lua", "Bundles"} becomes {"VorexSetting", "Lua",
    // "Bundles"}, then {"Bundles", "VorexSetting", "Lua"}.
    MoveToFront(config.CheckFileDirectoryList, kBundles);
    AppendRetainFiles(config.RetainFileJsonList, config.RetainFileList);
    AppendRetainFiles(config.RetainDirJsonList, config.RetainDirList);
    return config;
}

void FileSystemSetting::SaveLocalConfig(const FileSystemSettingConfig* config) {
    if (config == nullptr) {
        Platform::Log::Error(kNullConfig);
        return;
    }
    // The caller's record keeps its empty entries; only the written copy loses them.
    FileSystemSettingConfig copy = *config;
    DropEmpty(copy.CheckFileDirectoryList);
    DropEmpty(copy.combinedDirs);
    VFileSystem::WriteAllText(FileSystemSettingPath, Platform::JsonRecord::ToJson(copy, true));
}

} // namespace Vorex::Core::FileSystem
