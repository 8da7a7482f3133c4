// framework/subpackage/bridge/AssetsBridge.h
//
// AssetsBridge — how the subpackage side reaches the asset manager's settings and bundle paths, in the shape of
// CoreBridge: one slot per operation, VorexAssetException with the row's message while a slot is empty, the
// target's result and exceptions passed through unchanged.
// Threads: as CoreBridge.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Vorex::Framework::Asset::Subpackage::Bridge {

class AssetsBridge {
public:
    using Strings = std::vector<std::string>;

    static constexpr const char* kNoGetRemoteURL = "Init GetRemoteURL First.";
    static constexpr const char* kNoGetEnableOptionalPackageHasDuplicateAssets =
        "Init GetEnableOptionalPackageHasDuplicateAssets First.";

    // The settings' live list of remote addresses (a reference, not a copy).
    static void InitGetRemoteURL(std::function<Strings&()> getRemoteURL);
    static Strings& GetRemoteURL();
    static void
    InitGetEnableOptionalPackageHasDuplicateAssets(std::function<bool()> getEnableOptionalPackageHasDuplicateAssets);
    static bool GetEnableOptionalPackageHasDuplicateAssets();

    class AssetBundleUtils {
    public:
        // Writes the bundle's path parts into the caller's array.
        using GetAssetBundlePathPartsRefDelegate =
            std::function<void(const std::string& abName, Strings& savePathParts)>;

        static constexpr const char* kNoGetAssetBundleOuterPackagePath = "Init GetAssetBundleOuterPackagePath First.";
        static constexpr const char* kNoGetAssetBundlePathParts = "Init GetAssetBundlePathParts First.";
        static constexpr const char* kNoGetAssetBundlePathPartsRef = "Init GetAssetBundlePathPartsRef First.";
        static constexpr const char* kNoGetAssetBundleRelativePathParts = "Init GetAssetBundleRelativePathParts First.";
        static constexpr const char* kNoGetAssetBundleRelativePath = "Init GetAssetBundleRelativePath First.";

        static void InitGetAssetBundleOuterPackagePath(
            std::function<std::string(const std::string&)> getAssetBundleOuterPackagePath);
        static std::string GetAssetBundleOuterPackagePath(const std::string& abName);
        static void InitGetAssetBundlePathParts(std::function<Strings(const std::string&)> getAssetBundlePathParts);
        static Strings GetAssetBundlePathParts(const std::string& abName);
        static void InitGetAssetBundlePathPartsRef(GetAssetBundlePathPartsRefDelegate getAssetBundlePathPartsRef);
        static void GetAssetBundlePathPartsRef(const std::string& abName, Strings& savePathParts);
        static void
        InitGetAssetBundleRelativePathParts(std::function<Strings(const std::string&)> getAssetBundleRelativePathParts);
        static Strings GetAssetBundleRelativePathParts(const std::string& abName);
        static void
        InitGetAssetBundleRelativePath(std::function<std::string(const std::string&)> getAssetBundleRelativePath);
        static std::string GetAssetBundleRelativePath(const std::string& abName);
    };
};

} // namespace Vorex::Framework::Asset::Subpackage::Bridge
