// framework/asset/catalogue/AssetBundleManifestAssemble.h
//
// AssetBundleManifestAssemble — the merged source of the bundle manifest on the build side: the engine's own
// bundle manifests of several build folders under `infoPath`, read as one. The manifest bundle's file name M is
// the second component of `infoPath` ("Bundles/Android" gives "Android"). The folder "New" answers first, then
// the numbered folders from the highest down to "0": infoPath + "/New/" + M, then infoPath + "/<n>/" + M for
// n = D - 2 ... 0, where D is the number of subfolders of `infoPath` ("New" plus "0".."D-2"). Each bundle name
// is answered by the manifest that listed it first in that order.
// Feed it to BundleManifestBuild::Build to write "vorexBundleManifest.txt".
// Errors: VorexAssetException for a path without a second component or a folder whose manifest bundle is
// damaged or holds no engine manifest; the platform's IOException family for a missing folder or file.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bundles/BundleFormat.h"

namespace Vorex::Framework::Asset {

class AssetBundleManifestAssemble {
public:
    static constexpr const char* kNewFolder = "New";
    // "{0}" the manifest bundle's path, "{1}" the reason.
    static constexpr const char* kBadManifestBundle = "no engine manifest in {0}: {1}";
    static constexpr const char* kNoBundleName = "the path names no manifest bundle: {0}";

    explicit AssetBundleManifestAssemble(const std::string& infoPath);

    // Every bundle name, in ascending ordinal order of their UTF-16 code units.
    std::vector<std::string> GetAllAssetBundles() const;
    // Asked of the manifest that answers for the name: the all-zero hash and no dependencies for a name none
    // lists.
    Platform::Hash128 GetAssetBundleHash(const std::string& name) const;
    std::vector<std::string> GetDirectDependencies(const std::string& name) const;

private:
    using Manifest = std::vector<Platform::BundleFormat::ManifestEntry>;
    // Adds every name of the manifest bundle at `path` that is not mapped yet.
    void Take(const std::string& path);

    std::vector<std::shared_ptr<const Manifest>> m_manifests;
    // name -> (manifest, entry index)
    std::unordered_map<std::string, std::pair<const Manifest*, std::size_t>> m_byName;
    std::string m_bundleName;
};

} // namespace Vorex::Framework::Asset
