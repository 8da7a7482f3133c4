#include "framework/asset/manager/AssetManagerSetting.h"

#include <exception>
#include <optional>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"

namespace Vorex::Framework::Asset {

using Core::FileSystem::VFileSystem;

std::string AssetManagerSetting::FilePath() {
    return VFileSystem::GetVorexSettingPath(kFileName);
}

std::shared_ptr<AssetManagerSetting> AssetManagerSetting::Read() {
    const std::string path = FilePath();
    std::optional<std::string> text;
    try {
        if (VFileSystem::ExistsFile(path))
            text = VFileSystem::ReadAllText(path, Core::TextEncoding::UTF8);
    } catch (const std::exception& e) {
        // A file that cannot be opened counts as absent.
        AssetsLogger::LogError({kFileMissing, e.what()});
        return std::make_shared<AssetManagerSetting>();
    }
    if (!text || text->empty()) {
        AssetsLogger::LogError({kFileMissing});
        return std::make_shared<AssetManagerSetting>();
    }
    try {
        return std::make_shared<AssetManagerSetting>(Platform::JsonRecord::FromJson<AssetManagerSetting>(*text));
    } catch (const Platform::JsonException& e) {
        AssetsLogger::LogError({kFileError, e.what()});
        return std::make_shared<AssetManagerSetting>();
    }
}

std::shared_ptr<AssetManagerSetting> AssetManagerSetting::LoadSetting() {
    if (VFileSystem::Exists(FilePath())) {
        auto setting = Read();
        if (setting->bundleLoaderSetting)
            setting->bundleLoaderSetting->Init();
        return setting;
    }
    auto setting = std::make_shared<AssetManagerSetting>();
    SaveSetting(setting);
    return setting;
}

bool AssetManagerSetting::SaveSetting(const std::shared_ptr<AssetManagerSetting>& setting) {
    if (!setting) {
        AssetsLogger::LogError({kSettingNull});
        return false;
    }
    if (setting->bundleLoaderSetting)
        setting->bundleLoaderSetting->RemoveAllInvalidURL();
    try {
        // The writable copy, replaced through a temporary file and a rename: a full disk leaves the old file.
        VFileSystem::WriteAllText(FilePath(), Platform::JsonRecord::ToJson(*setting, true));
        return true;
    } catch (const std::exception& e) {
        AssetsLogger::LogError({kSaveFailed, e.what()});
        return false;
    }
}

} // namespace Vorex::Framework::Asset
