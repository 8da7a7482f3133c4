// Feeds bundle manifests ("vorexBundleManifest.txt") to VorexAssetBundleManifest, which verifies them before
// reading. Invariants: a buffer is refused with VorexAssetException or loads; every query of a loaded manifest
// stays inside the buffer (the sanitizers watch), dependencies name only bundles the manifest lists, and every
// listed name that the binary search finds is found with its own name.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/asset/catalogue/VorexAssetBundleManifest.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/asset/catalogue/VorexBundleManifestFB_generated.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/log/Log.h"

using namespace Vorex::Framework::Asset;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    std::unique_ptr<VorexAssetBundleManifest> manifest;
    try {
        manifest = std::make_unique<VorexAssetBundleManifest>(std::move(bytes));
    } catch (const VorexAssetException&) {
        return 0;
    }
    const auto names = manifest->GetAllAssetBundles();
    const std::unordered_set<std::string> listed(names.begin(), names.end());
    std::size_t queried = 0;
    for (const auto& name : names) {
        if (++queried > 64)
            break;
        for (const auto& dep : manifest->GetDirectDependencies(name))
            Vorex::Fuzz::Check(listed.contains(dep), "a dependency names a bundle the manifest does not list");
        if (const auto* info = manifest->InfosByKey(name))
            Vorex::Fuzz::Check(info->Name()->str() == name, "the search found another name");
        manifest->GetCrc(name);
        manifest->GetAssetBundleHash(name);
    }
    manifest->InfosByKey("");
    return 0;
}
