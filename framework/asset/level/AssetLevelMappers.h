// framework/asset/level/AssetLevelMappers.h
//
// The built-in asset level mappers and the registry through which the level file names a mapper. The file may
// come with a hot update, so a (module, class) pair is resolved only through factories registered in code:
// no code is ever loaded by a name read from a file. The built-in mappers are registered under "Vorex.Asset".
// Threads: registration at start-up on the main thread; lookups afterwards from any thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/asset/level/IAssetLevelMapper.h"

namespace Vorex::Framework::Asset {

class AssetLevelMapperDefault : public IAssetLevelMapper {
public:
    static constexpr const char* kClassName = "Vorex.Framework.Asset.AssetLevelMapperDefault";
    static constexpr const char* kLevel = "Default";

    std::string Level() const override { return kLevel; }
    std::string GetAssetPathForLevel(const std::string& defaultName) const override { return defaultName; }
    std::string GetFinalAssetPathForLevel(const std::string& defaultName, AssetLoaderType) const override {
        return defaultName;
    }
    bool IsPathForThisLevel(const std::string&) const override { return true; }
};

class AssetLevelMapperLow : public IAssetLevelMapper {
public:
    static constexpr const char* kClassName = "Vorex.Framework.Asset.AssetLevelMapperLow";
    static constexpr const char* kLevel = "Low";
    static constexpr const char* kSuffix = "_low";
    static constexpr const char* kResourcesUnsupported = "Resource mode dont support asset level mode !";

    std::string Level() const override { return kLevel; }
    std::string GetAssetPathForLevel(const std::string& defaultName) const override { return defaultName + kSuffix; }
    // Resources: the variant, with an error log; editor: the variant; bundles: the variant only when the
    // catalogue knows a bundle for it, else the name unchanged.
    std::string GetFinalAssetPathForLevel(const std::string& defaultName, AssetLoaderType loaderType) const override;
    bool IsPathForThisLevel(const std::string&) const override { return false; }
};

class AssetLevelMapperRegistry {
public:
    static constexpr const char* kBuiltInModule = "Vorex.Asset";
    using Factory = std::function<std::unique_ptr<IAssetLevelMapper>()>;

    // Adds or replaces the factory of `className` in `moduleName`.
    static void Register(const std::string& moduleName, const std::string& className, Factory factory);
    static bool HasModule(const std::string& moduleName);
    // The factory, or none when the module has no such class.
    static const Factory* Find(const std::string& moduleName, const std::string& className);
    // Back to the built-in mappers alone.
    static void ResetForTests();
};

} // namespace Vorex::Framework::Asset
