// framework/core/filesystem/FileSystemSettingConfig.h
//
// The JSON records that steer the file system. Each is one JSON object whose members carry the field names
// exactly (the platform's record reader and writer); a member absent from a file keeps the default written
// here. Paths in these records come from files: whoever opens, writes or deletes what they name resolves them
// through VirtualPath first.
#pragma once
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/filesystem/detail/FileSystemText.h"
#include "platform/json/JsonFields.h"

namespace Vorex::Core::FileSystem {

// One file to copy from the built-in package to the writable package.
struct Inner2OuterFileConfigItem {
    std::string Path;      // virtual path
    bool Override = false; // replace a writable copy that already exists

    static constexpr const char* kTextFormat = "Path:{0}, Override:{1}";
    // kTextFormat with the flag as True or False.
    std::string ToString() const { return detail::FormatText(kTextFormat, {Path, Override ? "True" : "False"}); }
    bool operator==(const Inner2OuterFileConfigItem&) const = default;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Inner2OuterFileConfigItem, Path),
                               PLATFORM_JSON_FIELD(Inner2OuterFileConfigItem, Override));
    }
};

// A JSON file of copy items, named in FileSystemSettingConfig::InnerToOuterJsonList. Its text form is its
// JSON.
struct Inner2OuterFileConfig {
    std::vector<Inner2OuterFileConfigItem> Items;

    std::string ToString() const;
    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(Inner2OuterFileConfig, Items)); }
};

// A JSON file of retained paths, named in RetainFileJsonList or RetainDirJsonList.
struct RetainPathList {
    std::vector<std::string> PathList;

    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(RetainPathList, PathList)); }
};

// "VorexSetting/BuildinSetting/FileSystemSettingConfig.json".
struct FileSystemSettingConfig {
    // Writable-package files that every clean-up keeps (virtual paths).
    std::vector<std::string> RetainFileList;
    // Names of RetainPathList files in "VorexSetting/", appended to RetainFileList at load.
    std::vector<std::string> RetainFileJsonList;
    // Writable-package folders that every clean-up keeps.
    std::vector<std::string> RetainDirList;
    std::vector<std::string> RetainDirJsonList;
    // Top folders whose files a version clean-up keeps when the checksum records agree.
    std::vector<std::string> CheckFileDirectoryList{"Bundles", "VorexSetting"};
    // Copied once per installed build.
    std::vector<Inner2OuterFileConfigItem> InnerToOuterFileList;
    // Names of Inner2OuterFileConfig files in "VorexSetting/".
    std::vector<std::string> InnerToOuterJsonList;
    // Drop copy items whose file the built-in package lacks.
    bool InnerToOuterIgnoreNotExistFile = false;
    // The built-in package uses combined content files and their index.
    bool isCombineFile = true;
    // Packed by the build; kept here only so that saving preserves it.
    std::vector<std::string> combinedDirs{"LuaProject", "Bundles", "Vorex", "ToLua"};
    // Let OuterPackage::InitOuterFileList build the redirect table.
    bool useOuterDict = false;
    // Desktop and editor overrides of the roots; not read on Android.
    std::string customOuterWinPath;
    std::string customInnerWinPath;
    std::string customInnerEditorPath;

    static constexpr auto Fields() {
        using T = FileSystemSettingConfig;
        return std::make_tuple(
            PLATFORM_JSON_FIELD(T, RetainFileList), PLATFORM_JSON_FIELD(T, RetainFileJsonList),
            PLATFORM_JSON_FIELD(T, RetainDirList), PLATFORM_JSON_FIELD(T, RetainDirJsonList),
            PLATFORM_JSON_FIELD(T, CheckFileDirectoryList), PLATFORM_JSON_FIELD(T, InnerToOuterFileList),
            PLATFORM_JSON_FIELD(T, InnerToOuterJsonList), PLATFORM_JSON_FIELD(T, InnerToOuterIgnoreNotExistFile),
            PLATFORM_JSON_FIELD(T, isCombineFile), PLATFORM_JSON_FIELD(T, combinedDirs),
            PLATFORM_JSON_FIELD(T, useOuterDict), PLATFORM_JSON_FIELD(T, customOuterWinPath),
            PLATFORM_JSON_FIELD(T, customInnerWinPath), PLATFORM_JSON_FIELD(T, customInnerEditorPath));
    }
};

} // namespace Vorex::Core::FileSystem
