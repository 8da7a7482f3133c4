/*
 * Turns verified FlatBuffers catalogue buffers into lookup tables. Each of the three readers hands
 * its generated verify function to Verified and returns nullopt when that refuses, so the root is
 * read only from a buffer that passed. Absent vectors and strings read as empty, not as failures.
 * The asset map reader fills the hash table first, because the path loop checks against it when
 * counting bundles.
 */
#include "framework/asset/catalogue/CatalogueReaders.h"

#include "framework/asset/catalogue/AssetMapBundleFB_generated.h"
#include "framework/asset/catalogue/Bundle2AtlasListFB_generated.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/UnloadbleAssetBundle_generated.h"

namespace Vorex::Framework::Asset {

namespace {

// The view points into the buffer, so text kept longer than the buffer has to be copied.
std::string_view View(const flatbuffers::String* s) {
    return s ? std::string_view(s->c_str(), s->size()) : std::string_view();
}

template <class Verify> bool Verified(std::span<const std::uint8_t> bytes, Verify verify) {
    // An empty span may carry a null pointer, so it is refused before the verifier gets it.
    if (bytes.empty())
        return false;
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    return verify(verifier);
}

} // namespace

std::optional<AssetMapTables> CatalogueReaders::ReadAssetMap(std::span<const std::uint8_t> bytes) {
    if (!Verified(bytes, [](flatbuffers::Verifier& v) { return VerifyAssetMapBundleFBBuffer(v); }))
        return std::nullopt;
    const auto* root = GetAssetMapBundleFB(bytes.data());
    AssetMapTables t;
    // Bundles of path entries that no hash entry names (the hash table counts its own).
    std::unordered_set<std::string> bundles;
    if (const auto* h2b = root->H2b()) {
        t.hashToBundle.Reserve(h2b->size());
        for (const auto* entry : *h2b)
            t.hashToBundle.Set(entry->Hash(), View(entry->Bundle()));
    }
    // An empty path vector counts as an absent one: pathToBundle then stays without a value.
    if (const auto* p2b = root->P2b(); p2b && p2b->size() > 0) {
        auto& paths = t.pathToBundle.emplace();
        paths.reserve(p2b->size());
        for (const auto* entry : *p2b) {
            std::string path(View(entry->Path()));
            std::string bundle(View(entry->Bundle()));
            // Only names the hash table lacks are kept, so the two counts added below do not
            // overlap: hash entries for "a" and "b" with path entries for "b" and "c" give 2 + 1 =
            // 3.
            if (!t.hashToBundle.HoldsBundle(bundle))
                bundles.insert(bundle);
            // Copies the path before the next line moves it away. A path stored twice is listed
            // twice here, while the path map keeps one entry with the last bundle.
            t.folders[CatalogueText::DirectoryOf(path)].push_back(path);
            paths.insert_or_assign(std::move(path), std::move(bundle));
        }
    }
    t.bundleCount = t.hashToBundle.BundleNames().size() + bundles.size();
    return t;
}

std::optional<std::unordered_set<std::string>>
CatalogueReaders::ReadUnloadableList(std::span<const std::uint8_t> bytes) {
    if (!Verified(bytes, [](flatbuffers::Verifier& v) { return VerifyUnloadbleAssetBundleBuffer(v); }))
        return std::nullopt;
    std::unordered_set<std::string> set;
    if (const auto* names = GetUnloadbleAssetBundle(bytes.data())->Bundles())
        for (const auto* name : *names)
            set.emplace(View(name));
    return set;
}

std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>>
CatalogueReaders::ReadBundle2Atlas(std::span<const std::uint8_t> bytes) {
    if (!Verified(bytes, [](flatbuffers::Verifier& v) { return VerifyBundle2AtlasListFBBuffer(v); }))
        return std::nullopt;
    std::vector<std::pair<std::string, std::vector<std::string>>> list;
    if (const auto* b2a = GetBundle2AtlasListFB(bytes.data())->B2A())
        for (const auto* entry : *b2a) {
            // The bindings refer into the list's last element and hold only until the next
            // emplace_back, so the atlases are added within this pass. A repeated bundle gets a
            // second element.
            auto& [bundle, atlases] = list.emplace_back(std::string(View(entry->Bundle())), std::vector<std::string>());
            if (const auto* names = entry->Atlas())
                for (const auto* name : *names)
                    atlases.emplace_back(View(name));
        }
    return list;
}

} // namespace Vorex::Framework::Asset
