// Feeds fast-follow asset-pack buffers ("VorexSetting/BuildinSetting/AABAssetPackInfoFB.txt") to AABRuntimeSetting
// the way the client reads them: through the file system, from the writable copy that shadows the built-in file.
// The built-in package and the writable package are set up once; each input replaces the writable copy.
// Invariants: a buffer is refused with VorexException or both tables are built, and they list the same packs and,
// per pack, the same levels.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ShadowedSetting.h"

using Vorex::Framework::Core::AAB::AABRuntimeSetting;

namespace {

std::string g_writableCopy;

template <class A, class B> bool SameKeys(const A& a, const B& b) {
    if (a.size() != b.size())
        return false;
    for (const auto& [key, value] : a)
        if (!b.count(key))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The built-in file must exist for the tables to be read at all; its writable copy is what each input sets.
    g_writableCopy = Vorex::Fuzz::ShadowedSetting(AABRuntimeSetting::AABAssetPackInfoFBVirtualPath, {0, 0, 0, 0});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vorex::Fuzz::WriteFile(g_writableCopy, std::span(data, size));
    AABRuntimeSetting setting;
    try {
        const auto& names = setting.FastFollowAssetPackName2AssetLevel2ResNamesDict();
        const auto& sizes = setting.FastFollowAssetPackName2AssetLevel2ExtractSizeDict();
        Vorex::Fuzz::Check(SameKeys(names, sizes), "the name and size tables list other packs");
        for (const auto& [pack, levels] : names)
            Vorex::Fuzz::Check(SameKeys(levels, sizes.at(pack)), "the name and size tables list other levels");
    } catch (const Vorex::VorexException&) {
    }
    return 0;
}
