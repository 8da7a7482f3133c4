#include "framework/asset/manager/AssetDumpHelper.h"

#include <nlohmann/json.hpp>

#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/detail/LocalTimeText.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/io/FileSystem.h"
#include "platform/render/ScreenCapture.h"

namespace Vorex::Framework::Asset {

std::string AssetDumpHelper::LoaderTypeName(AssetLoaderType type) {
    switch (type) {
    case AssetLoaderType::AssetBundle:
        return "AssetBundle";
    case AssetLoaderType::Resources:
        return "Resources";
    default:
        return "EditorAssets";
    }
}

std::string AssetDumpHelper::ToJson(const DumpInfo& info) {
    nlohmann::ordered_json root;
    root["assetLoaderType"] = static_cast<std::int32_t>(info.assetLoaderType);
    root["cachedAssetList"] = nlohmann::ordered_json::array();
    for (const auto& a : info.cachedAssetList)
        root["cachedAssetList"].push_back({{"path", a.path}, {"bundleName", a.bundleName}, {"refCount", a.refCount}});
    root["cachedBundleList"] = nlohmann::ordered_json::array();
    for (const auto& b : info.cachedBundleList)
        root["cachedBundleList"].push_back({{"name", b.name},
                                            {"depBundleList", b.depBundleList},
                                            {"assetList", b.assetList},
                                            {"refCount", b.refCount}});
    return root.dump(4);
}

std::string AssetDumpHelper::GenerateDumpSnapshotFile(const AssetRefDict& cachedAssetDic,
                                                      const BundleRefDict& cachedBundleDic, const std::string& dir) {
    DumpInfo info{AssetLoaderType::AssetBundle, {}, {}};
    for (const auto& [path, ref] : cachedAssetDic)
        info.cachedAssetList.push_back({ref->AssetPath(), ref->BundleName(), ref->RefCount()});
    cachedBundleDic.ForEach([&](const std::string&, const std::shared_ptr<BundleRef>& ref) {
        CachedBundle bundle{
            ref->BundleName(), AssetBundleUtils::GetAllDependencies(ref->BundleName()), {}, ref->RefCount()};
        for (const auto& asset : ref->AssetRefList())
            bundle.assetList.push_back(asset->AssetPath());
        info.cachedBundleList.push_back(std::move(bundle));
    });
    return Write(info, dir);
}

std::string AssetDumpHelper::GenerateDumpSnapshotFile(const IResourceCollector::Cache& cachedAssetDic,
                                                      const std::string& dir, AssetLoaderType type) {
    DumpInfo info{type, {}, {}};
    for (const auto& [path, ref] : cachedAssetDic)
        info.cachedAssetList.push_back({ref->AssetPath(), std::string(), ref->RefCount()});
    return Write(info, dir);
}

std::string AssetDumpHelper::Write(const DumpInfo& info, const std::string& dir) {
    const std::string base = LoaderTypeName(info.assetLoaderType) + "_" + detail::LocalTimeText();
    std::string path;
    if (dir.empty()) {
        path = Core::FileSystem::OuterPackage::GetRealPath(std::string(SnapshotFolder) + "/" + base);
        Platform::FileSystem::CreateDirectory(path.substr(0, path.rfind('/')));
    } else {
        Platform::FileSystem::CreateDirectory(dir);
        path = dir + "/" + base;
    }
    Platform::ScreenCapture::CaptureScreenshot(path + kScreenshotExtension);
    const std::string json = ToJson(info);
    Platform::FileSystem::ReplaceAtomically(path + SnapshotExtension,
                                            std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    return path;
}

} // namespace Vorex::Framework::Asset
