// framework/core/filesystem/FileSystemSetting.h
//
// FileSystemSetting — loads and saves the file-system settings record "VorexSetting/BuildinSetting/
// FileSystemSettingConfig.json" (FileSystemSettingConfig.h). LoadLocalConfig reads it afresh on every call,
// the writable copy first, else the built-in file, else the defaults; then it puts "Bundles", "VorexSetting"
// at the front of CheckFileDirectoryList and appends the paths of the named retain files ("VorexSetting/" +
// name, each a RetainPathList). A file that exists but does not parse raises Platform::JsonException; a
// retain file that cannot be read raises too; a retain file whose name leaves the package raises
// VirtualPathRefused.
// Threads: any thread (reads files and builds a new record each call).
#pragma once
#include <string>
#include <vector>

#include "framework/core/filesystem/FileSystemSettingConfig.h"

namespace Vorex::Core::FileSystem {

class FileSystemSetting {
public:
    static constexpr const char* kFileName = "FileSystemSettingConfig.json";
    // "VorexSetting/BuildinSetting/FileSystemSettingConfig.json".
    static constexpr const char* FileSystemSettingPath = "VorexSetting/BuildinSetting/FileSystemSettingConfig.json";
    static constexpr const char* kNullConfig = "_RedundantFileConfig is null";
    // The two folders that LoadLocalConfig puts at the front of CheckFileDirectoryList, in this order.
    static constexpr const char* kBundles = "Bundles";
    static constexpr const char* kVorexSetting = "VorexSetting";

    // Settings files that callers may preload: the one settings path.
    static const std::vector<std::string>& PreloadFilePathList();

    static FileSystemSettingConfig LoadLocalConfig();
    // Tool operation: drops null and empty entries of CheckFileDirectoryList and combinedDirs and writes the
    // record as indented JSON to the writable copy. A null config logs kNullConfig and does nothing.
    static void SaveLocalConfig(const FileSystemSettingConfig* config);
};

} // namespace Vorex::Core::FileSystem
