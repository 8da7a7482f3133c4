// framework/asset/loader/AssetLoaderBuilders.h
//
// AssetLoaderBuilders — the one table from which AssetManager::Init builds its loaders: for each AssetLoaderType
// the function that makes the kind's asset loader from the settings (the kind's own preparation included) and,
// for a kind that has one, the function that makes its subpackage loader for an asset level. Each loader's own
// code fills its kind; a kind left empty cannot be initialised.
//
//     AssetLoaderBuilders::Set(AssetLoaderType::Resources,
//                              {[](const auto& setting) { return std::make_shared<MyLoader>(setting); }, {}});
//
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

struct AssetLoaderBuilder {
    using BuildLoader = std::function<std::shared_ptr<IResourceLoader>(const std::shared_ptr<AssetManagerSetting>&)>;
    // Gets the kind's asset loader just built; a kind whose loader is its own subpackage loader returns it.
    using BuildSubpackageLoader = std::function<std::shared_ptr<ISubPackageLoader>(
        const std::shared_ptr<IResourceLoader>& loader, const AssetLevel& level)>;

    BuildLoader buildLoader;
    // Empty for a kind without a subpackage loader.
    BuildSubpackageLoader buildSubpackageLoader;
};

class AssetLoaderBuilders {
public:
    // Fills (or replaces) the builder of `type`.
    static void Set(AssetLoaderType type, AssetLoaderBuilder builder);
    // The builder of `type`, or null when the kind has none.
    static const AssetLoaderBuilder* Find(AssetLoaderType type);
    // Empties the table (as a new process has it).
    static void Clear();
};

} // namespace Vorex::Framework::Asset
