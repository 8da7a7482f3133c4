// framework/asset/manager/AssetDumpHelper.h
//
// AssetDumpHelper — the asset snapshot: a pretty-printed JSON file listing every asset reference a loader holds
// and, for the bundle loader, every bundle reference with its dependencies and assets, written with a screenshot
// taken at the same moment. Files "<loader type>_<yyyy-MM-dd-HH-mm-ss-ffff>" + ".png" and + ".vorexassetsnap" in
// the writable package's "AssetSnapshots" folder (or `dir`). The JSON file replaces any file of its name
// atomically, so a failed write (a full disk) leaves no partial snapshot under that name; the error reaches the
// caller as the platform's IOException. The screenshot is written by the engine at the end of the frame.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/asset/loader/AssetTypes.h"

namespace Vorex::Framework::Asset {

class AssetDumpHelper {
public:
    static constexpr const char* SnapshotFolder = "AssetSnapshots";
    static constexpr const char* SnapshotExtension = ".vorexassetsnap";
    static constexpr const char* kScreenshotExtension = ".png";

    struct CachedAsset {
        std::string path;
        std::string bundleName;
        std::int32_t refCount = 0;
    };
    struct CachedBundle {
        std::string name;
        std::vector<std::string> depBundleList;
        std::vector<std::string> assetList;
        std::int32_t refCount = 0;
    };
    struct DumpInfo {
        AssetLoaderType assetLoaderType;
        std::vector<CachedAsset> cachedAssetList;
        std::vector<CachedBundle> cachedBundleList;
    };

    // Writes the snapshot of `info` (each loader lists what it holds: the bundle loader its asset and bundle
    // references, the resources and editor loaders their references with empty bundle names). Returns the path
    // without extension of the files written.
    static std::string GenerateDumpSnapshotFile(const DumpInfo& info, const std::string& dir);
    // The JSON text of a snapshot (keys in the file's order).
    static std::string ToJson(const DumpInfo& info);
    // "AssetBundle", "Resources" or "EditorAssets".
    static std::string LoaderTypeName(AssetLoaderType type);
};

} // namespace Vorex::Framework::Asset
