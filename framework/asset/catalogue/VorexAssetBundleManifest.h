// framework/asset/catalogue/VorexAssetBundleManifest.h
//
// VorexAssetBundleManifest — the bundle manifest "vorexBundleManifest.txt" (VorexBundleManifestFB.fbs) read in
// place: all bundles, each one's content hash, direct dependencies and CRC, answered from the buffer without
// unpacking it. The file may come from a hot update, so the buffer is verified before any field is read: a
// buffer that fails raises VorexAssetException (the catalogue reader then falls back), and each dependency
// index is range-checked when it is read (one out of range is skipped with an error log).
// Lookups binary-search Infos by the unsigned bytes of Name; names are case-sensitive.
// Threads: immutable after construction; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundles/Hash128.h"

namespace Vorex::Framework::Asset {

struct VorexAssetBundle;
struct VorexBundleManifestFB;

class VorexAssetBundleManifest {
public:
    static constexpr const char* kNewRules = "new rules";
    static constexpr const char* kRefused = "vorexBundleManifest.txt refused: not a valid bundle manifest";
    static constexpr const char* kHashMissing =
        "VorexAssetBundleManifest Error: GetAssetBundleHash param:assetBundleName not exists in manifest!";
    static constexpr const char* kNoBundleInfo = "no bundleInfo for ";
    // "{0}" the bundle, "{1}" the index.
    static constexpr const char* kDependencyOutOfRange =
        "VorexAssetBundleManifest: bundle {0} has dependency index {1} outside Infos, skipped";

    explicit VorexAssetBundleManifest(std::vector<std::uint8_t> fbcontent);

    std::vector<std::string> GetAllAssetBundles() const;
    Platform::Hash128 GetAssetBundleHash(std::string_view assetBundleName) const;
    std::vector<std::string> GetDirectDependencies(std::string_view assetBundleName) const;
    std::uint32_t GetCrc(std::string_view assetBundleName) const;

    // The entry whose Name has exactly the bytes of `key`, or null.
    const VorexAssetBundle* InfosByKey(std::string_view key) const;

private:
    std::vector<std::uint8_t> m_bytes;
    const VorexBundleManifestFB* m_root = nullptr;
};

} // namespace Vorex::Framework::Asset
