// Feeds the tag-with-bundles list to the mini-game tag reader. Invariants, as the list's reader states them: a
// buffer is refused with VorexAssetException (kUnreadable) exactly when the FlatBuffers verifier refuses it, and
// otherwise read whole: every tag entry present in the buffer gives its tag (a missing one as the empty name), a
// later entry of a tag replaces an earlier one, each list holds the entry's bundles in order (a missing name as the
// empty one, a missing vector as an empty list), and no other tag appears. Reading the same bytes again gives the
// same map, and the map written as a new list reads back to itself. Through the file (the writable copy of the
// setting, read by Int): a refused file leaves the map as it was; a read one replaces it, and GetBundlesByTag gives
// each tag's stored list itself (the same one on every call) and null for a tag the file does not name.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/asset/minigame/SubPackageInMiniGameUtil.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/subpackage/VorexAssetException.h"
#include "framework/subpackage/catalogue/SubpackageTagWithBundles_generated.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ShadowedSetting.h"

namespace {

namespace Sub = Vorex::Framework::Asset::Subpackage;
using Map = std::unordered_map<std::string, std::vector<std::string>>;
using Vorex::Fuzz::Check;

std::string Text(const flatbuffers::String* s) {
    return s != nullptr ? s->str() : std::string();
}

// The map the buffer describes, walked entry by entry in the file's order.
Map Expected(const std::vector<std::uint8_t>& bytes) {
    Map map;
    const auto* infos = Sub::GetSubpackageTagWithBundles(bytes.data())->TagInfos();
    for (flatbuffers::uoffset_t i = 0; infos != nullptr && i < infos->size(); ++i) {
        const auto* info = infos->Get(i);
        if (info == nullptr)
            continue;
        std::vector<std::string> bundles;
        for (flatbuffers::uoffset_t j = 0; info->Bundles() != nullptr && j < info->Bundles()->size(); ++j)
            bundles.push_back(Text(info->Bundles()->Get(j)));
        map.insert_or_assign(Text(info->Tag()), std::move(bundles));
    }
    return map;
}

// The map written as a list of its own, one entry per tag.
std::vector<std::uint8_t> Written(const Map& map) {
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<Sub::SubpackageTagInfoFB>> infos;
    for (const auto& [tag, bundles] : std::map(map.begin(), map.end())) {
        std::vector<flatbuffers::Offset<flatbuffers::String>> names;
        for (const auto& name : bundles)
            names.push_back(b.CreateString(name));
        infos.push_back(Sub::CreateSubpackageTagInfoFB(b, b.CreateString(tag), b.CreateVector(names)));
    }
    b.Finish(Sub::CreateSubpackageTagWithBundles(b, b.CreateVector(infos)));
    return {b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize()};
}

// Int over the writable copy holding `bytes`: true when it read the file, false when it refused it.
bool ThroughTheFile(const std::vector<std::uint8_t>& bytes) {
    using Vorex::Core::FileSystem::VFileSystem;
    static const std::string file = Vorex::Fuzz::ShadowedSetting(
        VFileSystem::GetVorexSettingPath(SubPackageInMiniGameUtil::FBFileName), Written({{"shipped", {"built-in"}}}));
    Vorex::Fuzz::WriteFile(file, bytes);
    try {
        SubPackageInMiniGameUtil::Int();
        return true;
    } catch (const Vorex::Framework::Asset::VorexAssetException&) {
        return false;
    }
}

// Int over the input, after a file of one known tag: the map after it must be the known one or the input's.
void CheckTheStoredMap(const std::vector<std::uint8_t>& bytes, const Map& map, bool verifies) {
    static const Map known{{"known-before", {"kept", "as it was"}}};
    static const std::vector<std::uint8_t> knownFile = Written(known);
    Check(ThroughTheFile(knownFile), "Int refuses a list written by the builder");
    Check(ThroughTheFile(bytes) == verifies, "Int and the verifier disagree on the file");
    const Map& stored = verifies ? map : known;
    for (const auto& [tag, bundles] : stored) {
        const auto* list = SubPackageInMiniGameUtil::GetBundlesByTag(tag);
        Check(list != nullptr && *list == bundles, "GetBundlesByTag does not give a stored tag's list");
        Check(SubPackageInMiniGameUtil::GetBundlesByTag(tag) == list, "GetBundlesByTag gives a copy, not the list");
    }
    if (!stored.count("known-before"))
        Check(SubPackageInMiniGameUtil::GetBundlesByTag("known-before") == nullptr,
              "a tag of the file before is still listed after a file without it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    const bool verifies = Sub::VerifySubpackageTagWithBundlesBuffer(verifier);
    Map map;
    try {
        map = SubPackageInMiniGameUtil::Read(bytes);
    } catch (const Vorex::Framework::Asset::VorexAssetException& e) {
        Check(!verifies, "a buffer the verifier accepts is refused");
        Check(std::string_view(e.what()).find(SubPackageInMiniGameUtil::kUnreadable) != std::string_view::npos,
              "a refusal without the unreadable-list message");
        CheckTheStoredMap(bytes, map, false);
        return 0;
    }
    Check(verifies, "a buffer the verifier refuses is read");
    Check(map == Expected(bytes), "the map is not the buffer's entries, the later of a tag kept, bundles in order");
    Check(SubPackageInMiniGameUtil::Read(bytes) == map, "the same bytes read twice give different maps");
    Check(SubPackageInMiniGameUtil::Read(Written(map)) == map, "the map written as a new list reads back otherwise");
    CheckTheStoredMap(bytes, map, true);
    return 0;
}
