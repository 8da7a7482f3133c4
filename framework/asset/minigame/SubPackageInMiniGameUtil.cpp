/*
 * Loads a tag-to-bundles map from a FlatBuffers file and answers lookups from it. Int fetches the
 * bytes, Read verifies and converts them into a fresh map, and Int stores that map in the static
 * one behind Map, where GetBundlesByTag looks. Before the first successful Int, and after a
 * process reset, each lookup gives null.
 */
#include "framework/asset/minigame/SubPackageInMiniGameUtil.h"

#include "framework/core/filesystem/VFileSystem.h"
#include "framework/subpackage/VorexAssetException.h"
#include "framework/subpackage/catalogue/SubpackageTagWithBundles_generated.h"
#include "platform/process/ProcessReset.h"

const bool SubPackageInMiniGameUtil::s_resetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkAsset, "SubPackageInMiniGameUtil", [] { Map().clear(); });

std::unordered_map<std::string, std::vector<std::string>>& SubPackageInMiniGameUtil::Map() {
    static std::unordered_map<std::string, std::vector<std::string>> tagBundlesMap;
    return tagBundlesMap;
}

void SubPackageInMiniGameUtil::Int() {
    using Vorex::Core::FileSystem::VFileSystem;
    const auto bytes = VFileSystem::ReadAllBytes(VFileSystem::GetVorexSettingPath(FBFileName));
    if (!bytes)
        throw Vorex::Framework::Asset::VorexAssetException(kUnreadable);
    // Read aside and swapped in, so a failed read keeps what an earlier one stored.
    Map() = Read(*bytes);
}

std::unordered_map<std::string, std::vector<std::string>>
SubPackageInMiniGameUtil::Read(const std::vector<std::uint8_t>& bytes) {
    namespace Sub = Vorex::Framework::Asset::Subpackage;
    // The generated accessors follow offsets in the bytes without checking them, so nothing may be
    // read before the verifier accepts the buffer.
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    if (!Sub::VerifySubpackageTagWithBundlesBuffer(verifier))
        throw Vorex::Framework::Asset::VorexAssetException(kUnreadable);
    std::unordered_map<std::string, std::vector<std::string>> map;
    const auto* infos = Sub::GetSubpackageTagWithBundles(bytes.data())->TagInfos();
    if (infos == nullptr)
        return map;
    for (flatbuffers::uoffset_t i = 0; i < infos->size(); ++i) {
        const auto* info = infos->Get(i);
        if (info == nullptr)
            continue;
        std::vector<std::string> bundles;
        // A tag without bundles still gets an entry, with an empty list, and so differs from an
        // unknown tag.
        if (const auto* names = info->Bundles()) {
            bundles.reserve(names->size());
            for (flatbuffers::uoffset_t j = 0; j < names->size(); ++j)
                bundles.push_back(names->Get(j) != nullptr ? names->Get(j)->str() : std::string());
        }
        map[info->Tag() != nullptr ? info->Tag()->str() : std::string()] = std::move(bundles);
    }
    return map;
}

// The pointer leads into the map and lasts only until the next successful Int or a reset replaces
// or clears the contents.
const std::vector<std::string>* SubPackageInMiniGameUtil::GetBundlesByTag(const std::string& tag) {
    const auto& map = Map();
    const auto found = map.find(tag);
    return found == map.end() ? nullptr : &found->second;
}
