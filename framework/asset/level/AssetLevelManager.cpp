/*
 * Builds a table of level mappers from the settings and the level file, then answers path and
 * level queries from it. The constructor does all the reading and resolves each entry through
 * AssetLevelMapperRegistry, so a game's factories must be registered before the first Instance
 * call. SetLevel picks the mapper that the loader-type overload of GetMappedPath uses, while the
 * other queries search the table. LevelsOn gates only the level lists, not the path mapping. The
 * table does not change after construction.
 */
#include "framework/asset/level/AssetLevelManager.h"

#include <exception>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/asset/level/AssetLevelConfigs.h"
#include "framework/asset/level/AssetLevelMappers.h"
#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "platform/io/IOException.h"
#include "platform/json/JsonException.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset {

namespace {

using Core::FileSystem::VFileSystem;

// Holds a pointer rather than the manager itself, so that ResetForTests can destroy it and the
// next Instance call builds a new one from the files of that moment.
std::unique_ptr<AssetLevelManager>& Slot() {
    static std::unique_ptr<AssetLevelManager> instance;
    return instance;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkAsset, "AssetLevelManager", [] { AssetLevelManager::ResetForTests(); });

// The level file's entries; an empty or broken file gives none, logged. A missing file raises.
std::vector<AssetLevelMapperConfig> ReadLevels() {
    const std::string path = VFileSystem::GetVorexSettingPath(AssetLevelConfigs::kFileName);
    std::optional<std::string> text;
    if (VFileSystem::ExistsFile(path)) {
        try {
            text = VFileSystem::ReadAllText(path, Core::TextEncoding::UTF8);
        } catch (const Platform::FileNotFoundException&) {
            // gone between the check and the read: missing
        }
    }
    // The optional keeps a missing file apart from an empty one: no value raises, while an empty
    // string is logged and gives no levels.
    if (!text)
        throw VorexAssetException(Platform::FormatText(AssetLevelManager::kFileRequired, {path}));
    if (text->empty()) {
        AssetsLogger::LogError({AssetLevelManager::kFileEmpty});
        return {};
    }
    // Text that is not JSON and JSON of the wrong shape, such as a string for Levels, both end in
    // this catch.
    try {
        return Platform::JsonRecord::FromJson<AssetLevelConfigs>(*text).Levels;
    } catch (const Platform::JsonException&) {
        AssetsLogger::LogError({AssetLevelManager::kParseError});
        return {};
    }
}

} // namespace

const AssetLevelMapperConfig& AssetLevelConfigs::DefaultMapperConfig() {
    static const AssetLevelMapperConfig config = [] {
        AssetLevelMapperConfig c;
        c.LevelName = AssetLevelMapperDefault::kLevel;
        c.AssemblyName = AssetLevelMapperRegistry::kBuiltInModule;
        c.ClassName = AssetLevelMapperDefault::kClassName;
        c.IsDefault = true;
        return c;
    }();
    return config;
}

AssetLevelManager& AssetLevelManager::Instance() {
    auto& slot = Slot();
    // If the constructor throws, the slot stays empty, so a later call tries again instead of
    // returning a half-built manager.
    if (!slot) {
        auto made = std::make_unique<AssetLevelManager>();
        slot = std::move(made);
    }
    return *slot;
}

// The default mapper is made before the early return below, so lookups have a fallback even when
// the table stays empty.
AssetLevelManager::AssetLevelManager() : m_defaultMappter(std::make_unique<AssetLevelMapperDefault>()) {
    _setting = AssetManagerSetting::LoadSetting();
    if (!_setting->bundleLoaderSetting || !_setting->bundleLoaderSetting->enableAssetLevel)
        return;
    for (const auto& entry : ReadLevels()) {
        // The module is checked before the class so that the log tells which of the two names is
        // wrong. A bad entry costs only itself; the loop goes on with the next.
        if (!AssetLevelMapperRegistry::HasModule(entry.AssemblyName)) {
            AssetsLogger::LogError({Platform::FormatText(kLoadAssemblyFailed, {entry.AssemblyName})});
            continue;
        }
        const auto* factory = AssetLevelMapperRegistry::Find(entry.AssemblyName, entry.ClassName);
        if (!factory) {
            AssetsLogger::LogError({Platform::FormatText(kGetTypeFailed, {entry.ClassName})});
            continue;
        }
        // Find has already released the registry's lock, so a factory may use the registry without
        // deadlock. The pointer is used at once, before its entry could be replaced.
        auto mapper = (*factory)();
        if (!mapper) {
            AssetsLogger::LogError({Platform::FormatText(kNotAMapper, {entry.LevelName, entry.ClassName})});
            continue;
        }
        // A repeated level name replaces the mapper but keeps the first position: entries Low,
        // High, Low give the order Low, High, with Low served by the third entry's mapper.
        bool replaced = false;
        for (auto& [name, existing] : m_mappers)
            if (name == entry.LevelName) {
                existing = std::move(mapper);
                replaced = true;
                break;
            }
        if (!replaced)
            m_mappers.emplace_back(entry.LevelName, std::move(mapper));
    }
}

AssetLevelManager::~AssetLevelManager() = default;

void AssetLevelManager::SetLevel(const AssetLevel& level) {
    // The raw pointer refers to a mapper owned by this manager, so it lives as long as the manager
    // does. A name not in the table selects the default mapper without a log.
    m_currentMapper = level ? &GetMapperByLevel(*level) : m_defaultMappter.get();
}

std::string AssetLevelManager::GetMappedPath(const std::string& assetPath, AssetLoaderType loaderType) const {
    return m_currentMapper ? m_currentMapper->GetFinalAssetPathForLevel(assetPath, loaderType) : assetPath;
}

std::string AssetLevelManager::GetMappedPath(const std::string& level, const std::string& assetPath) const {
    // Independent of the current level and of the loader type: with the Low mapper, "tree" becomes
    // "tree_low" without asking the catalogue.
    return GetMapperByLevel(level).GetAssetPathForLevel(assetPath);
}

const IAssetLevelMapper& AssetLevelManager::GetMapperByLevel(const std::string& level) const {
    for (const auto& [name, mapper] : m_mappers) {
        if (name != level)
            continue;
        if (mapper)
            return *mapper;
        AssetsLogger::LogError({Platform::FormatText(kMapperNull, {level})});
        break;
    }
    return *m_defaultMappter;
}

std::string AssetLevelManager::GetLevelByAsset(const std::string& assetName) const {
    // The first match in table order wins, so a mapper that accepts every path hides those after
    // it. The result is the mapper's own Level(), not the name in the table.
    for (const auto& [name, mapper] : m_mappers)
        if (mapper && mapper->IsPathForThisLevel(assetName))
            return mapper->Level();
    return AssetLevelMapperDefault::kLevel;
}

bool AssetLevelManager::LevelsOn() const {
    switch (_setting->assetLoaderType) {
    case AssetLoaderType::AssetBundle:
        return _setting->bundleLoaderSetting && _setting->bundleLoaderSetting->enableAssetLevel;
    case AssetLoaderType::EditorAssets:
        return _setting->editorAssetSetting.enableAssetLevel;
    default:
        return false;
    }
}

std::vector<std::string> AssetLevelManager::GetAllLevels() {
    if (!LevelsOn())
        return {};
    // The list can be cached because the table is fixed after construction. The caller gets a
    // copy.
    if (!m_levelNames) {
        auto& names = m_levelNames.emplace();
        for (const auto& [name, mapper] : m_mappers)
            names.push_back(name);
        names.emplace_back(AssetLevelMapperDefault::kLevel);
    }
    return *m_levelNames;
}

std::optional<std::string> AssetLevelManager::GetDefaultLevel() const {
    if (!LevelsOn())
        return std::nullopt;
    return std::string(AssetLevelMapperDefault::kLevel);
}

void AssetLevelManager::ResetForTests() {
    // References to the manager and to its mappers dangle after this.
    Slot().reset();
}

} // namespace Vorex::Framework::Asset
