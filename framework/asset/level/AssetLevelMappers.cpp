/*
 * Works out the "_low" path for each loader type and keeps the mutex-guarded table of mapper
 * factories, by module and then class. The table starts with the built-in mappers, Register adds
 * to it, and AssetLevelManager reads it through HasModule and Find to create the mappers that the
 * level file names.
 */
#include "framework/asset/level/AssetLevelMappers.h"

#include <map>
#include <mutex>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/loader/AssetTypes.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset {

namespace {

using Table = std::map<std::string, std::map<std::string, AssetLevelMapperRegistry::Factory>>;

Table BuiltIns() {
    Table table;
    auto& module = table[AssetLevelMapperRegistry::kBuiltInModule];
    module[AssetLevelMapperDefault::kClassName] = [] { return std::make_unique<AssetLevelMapperDefault>(); };
    module[AssetLevelMapperLow::kClassName] = [] { return std::make_unique<AssetLevelMapperLow>(); };
    return table;
}

struct Registry {
    std::mutex mutex;
    Table table = BuiltIns();
};

// A function-local static is built on first use, so a Register call from another file's static
// initializer finds a ready table.
Registry& R() {
    static Registry registry;
    return registry;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkAsset, "AssetLevelMapperRegistry",
                                     [] { AssetLevelMapperRegistry::ResetForTests(); });

} // namespace

std::string AssetLevelMapperLow::GetFinalAssetPathForLevel(const std::string& defaultName,
                                                           AssetLoaderType loaderType) const {
    // The suffix goes after the extension: "Sword.png" becomes "Sword.png_low".
    const std::string variant = defaultName + kSuffix;
    switch (loaderType) {
    case AssetLoaderType::Resources:
        AssetsLogger::LogError({kResourcesUnsupported});
        return variant;
    case AssetLoaderType::EditorAssets:
        return variant;
    default: {
        std::optional<std::string> bundle, asset;
        // Only the success of the lookup matters; the bundle and asset names it fills in are
        // dropped.
        return AssetBundleUtils::TryGetAssetBundleName(variant, bundle, asset) ? variant : defaultName;
    }
    }
}

void AssetLevelMapperRegistry::Register(const std::string& moduleName, const std::string& className, Factory factory) {
    std::lock_guard lock(R().mutex);
    R().table[moduleName][className] = std::move(factory);
}

bool AssetLevelMapperRegistry::HasModule(const std::string& moduleName) {
    std::lock_guard lock(R().mutex);
    return R().table.contains(moduleName);
}

const AssetLevelMapperRegistry::Factory* AssetLevelMapperRegistry::Find(const std::string& moduleName,
                                                                        const std::string& className) {
    std::lock_guard lock(R().mutex);
    // Uses find because operator[] would add an empty module for an unknown name, and HasModule
    // would then report it as present.
    const auto module = R().table.find(moduleName);
    if (module == R().table.end())
        return nullptr;
    const auto it = module->second.find(className);
    // Map nodes are stable: the pointer stays valid until the entry is replaced or the registry reset.
    return it == module->second.end() ? nullptr : &it->second;
}

void AssetLevelMapperRegistry::ResetForTests() {
    std::lock_guard lock(R().mutex);
    // Drops every factory added by Register and invalidates pointers that Find returned earlier.
    R().table = BuiltIns();
}

} // namespace Vorex::Framework::Asset
