#include "framework/asset/catalogue/BundleManifestBuild.h"

#include <algorithm>
#include <unordered_map>

#include "framework/asset/catalogue/AssetBundleManifestAssemble.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/asset/catalogue/VorexBundleManifestFB_generated.h"

namespace Vorex::Framework::Asset {

std::vector<std::uint8_t> BundleManifestBuild::Build(std::vector<BundleManifestSourceEntry> bundles, bool ifHash,
                                                     const std::map<std::string, std::uint32_t>* crcMap) {
    // std::string compares as unsigned bytes: the lookup's order.
    std::sort(bundles.begin(), bundles.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::unordered_map<std::string, std::int32_t> index;
    for (std::size_t i = 0; i < bundles.size(); ++i)
        index.emplace(bundles[i].name, static_cast<std::int32_t>(i));

    flatbuffers::FlatBufferBuilder builder(1);
    std::vector<flatbuffers::Offset<VorexAssetBundle>> infos;
    infos.reserve(bundles.size());
    for (const auto& b : bundles) {
        std::vector<std::int32_t> deps;
        for (const auto& d : b.dependencies) {
            const auto it = index.find(d);
            if (it == index.end())
                throw VorexAssetException(Platform::FormatText(kUnknownDependency, {b.name, d}));
            deps.push_back(it->second);
        }
        std::uint32_t crc = 0;
        if (crcMap) {
            const auto it = crcMap->find(b.name);
            if (it == crcMap->end())
                throw VorexAssetException(Platform::FormatText(kCrcMissing, {b.name}));
            crc = it->second;
        }
        infos.push_back(
            CreateVorexAssetBundleDirect(builder, b.name.c_str(), ifHash ? b.hash.c_str() : "", &deps, crc));
    }
    const auto vector = builder.CreateVector(infos);
    builder.Finish(CreateVorexBundleManifestFB(builder, vector));
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

std::vector<std::uint8_t> BundleManifestBuild::Build(const AssetBundleManifestAssemble& manifest, bool ifHash,
                                                     const std::map<std::string, std::uint32_t>* crcMap) {
    std::vector<BundleManifestSourceEntry> bundles;
    for (auto& name : manifest.GetAllAssetBundles()) {
        auto hash = manifest.GetAssetBundleHash(name).ToString();
        auto dependencies = manifest.GetDirectDependencies(name);
        bundles.push_back({std::move(name), std::move(hash), std::move(dependencies)});
    }
    return Build(std::move(bundles), ifHash, crcMap);
}

} // namespace Vorex::Framework::Asset
