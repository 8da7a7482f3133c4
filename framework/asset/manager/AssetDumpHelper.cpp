/*
 * Turns a filled-in DumpInfo into indented JSON and writes it next to a screenshot, both under one
 * base path built from the loader type's name and the local time. No loader is queried here, so
 * the caller must gather the lists first. The folder is created before either file is requested.
 */
#include "framework/asset/manager/AssetDumpHelper.h"

#include <nlohmann/json.hpp>

#include "framework/asset/detail/LocalTimeText.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/io/FileSystem.h"
#include "platform/render/ScreenCapture.h"

namespace Vorex::Framework::Asset {

// The default branch also catches values outside the enumeration, so the file name always has a
// prefix.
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
    // The ordered variant keeps insertion order; plain nlohmann::json would sort the keys by name.
    nlohmann::ordered_json root;
    root["assetLoaderType"] = static_cast<std::int32_t>(info.assetLoaderType);
    // Created up front so that an empty list is written as [] instead of null or a missing key.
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

std::string AssetDumpHelper::GenerateDumpSnapshotFile(const DumpInfo& info, const std::string& dir) {
    const std::string base = LoaderTypeName(info.assetLoaderType) + "_" + detail::LocalTimeText();
    std::string path;
    if (dir.empty()) {
        path = Core::FileSystem::OuterPackage::GetRealPath(std::string(SnapshotFolder) + "/" + base);
        // Cutting at the last slash leaves the snapshot folder: "x/AssetSnapshots/Resources_t"
        // gives "x/AssetSnapshots".
        Platform::FileSystem::CreateDirectory(path.substr(0, path.rfind('/')));
    } else {
        Platform::FileSystem::CreateDirectory(dir);
        path = dir + "/" + base;
    }
    Platform::ScreenCapture::CaptureScreenshot(path + kScreenshotExtension);
    // Must outlive the write below, because the span only points at its bytes.
    const std::string json = ToJson(info);
    Platform::FileSystem::ReplaceAtomically(path + SnapshotExtension,
                                            std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    return path;
}

} // namespace Vorex::Framework::Asset
