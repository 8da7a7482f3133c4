// Feeds the side catalogues (the unloadable list "unloadableBundles.txt", the bundle-to-atlas list
// "bundle2Atlas.txt", the bundle parent map and the sprite map) to their readers and verifiers. Invariants: the
// reader answers exactly when the verifier accepts; a verified buffer of any of the four walks completely inside
// the buffer (the sanitizers watch every field read).
#include <cstdint>
#include <vector>

#include "framework/asset/catalogue/Bundle2AtlasListFB_generated.h"
#include "framework/asset/catalogue/BundleMapParentRootFB_generated.h"
#include "framework/asset/catalogue/CatalogueReaders.h"
#include "framework/asset/catalogue/SpriteMapAtlasFB_generated.h"
#include "framework/asset/catalogue/UnloadbleAssetBundle_generated.h"
#include "fuzz/support/FuzzSupport.h"

using namespace Vorex::Framework::Asset;

namespace {

template <class Verify> bool Verified(const std::vector<std::uint8_t>& bytes, Verify verify) {
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    return !bytes.empty() && verify(verifier);
}

std::size_t Length(const flatbuffers::String* s) {
    return s ? s->str().size() : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    Vorex::Fuzz::Check(CatalogueReaders::ReadUnloadableList(bytes).has_value() ==
                           Verified(bytes, [](auto& v) { return VerifyUnloadbleAssetBundleBuffer(v); }),
                       "the unloadable list's reader and verifier disagree");
    Vorex::Fuzz::Check(CatalogueReaders::ReadBundle2Atlas(bytes).has_value() ==
                           Verified(bytes, [](auto& v) { return VerifyBundle2AtlasListFBBuffer(v); }),
                       "the bundle-to-atlas reader and verifier disagree");
    std::size_t total = 0;
    if (Verified(bytes, [](auto& v) { return VerifyBundleMapParentRootFBBuffer(v); })) {
        const auto* root = GetBundleMapParentRootFB(bytes.data());
        if (root->Bundle())
            for (const auto* s : *root->Bundle())
                total += Length(s);
        if (root->Parent())
            for (const auto* p : *root->Parent())
                if (p->Vals())
                    for (auto v : *p->Vals())
                        total += static_cast<std::size_t>(v & 1);
    }
    if (Verified(bytes, [](auto& v) { return VerifySpriteMapAtlasFBBuffer(v); })) {
        const auto* root = GetSpriteMapAtlasFB(bytes.data());
        if (root->H2a())
            for (const auto* e : *root->H2a())
                total += e->Hash() + Length(e->Atlas());
        if (root->N2a())
            for (const auto* e : *root->N2a())
                total += Length(e->Name()) + Length(e->Atlas());
    }
    return total == static_cast<std::size_t>(-1) ? 1 : 0;
}
