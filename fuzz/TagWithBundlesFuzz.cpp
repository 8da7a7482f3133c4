// Feeds the tag-with-bundles list to the mini-game tag reader. Invariants: a buffer is either refused with
// VorexAssetException or read whole (the sanitizers watch every field read).
#include <cstdint>
#include <vector>

#include "framework/asset/minigame/SubPackageInMiniGameUtil.h"
#include "framework/subpackage/VorexAssetException.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    try {
        const auto map = SubPackageInMiniGameUtil::Read(bytes);
        for (const auto& [tag, bundles] : map)
            Vorex::Fuzz::Check(bundles.size() <= size, "more bundles than bytes");
    } catch (const Vorex::Framework::Asset::VorexAssetException&) {
    }
    return 0;
}
