// Damaged catalogues, as a broken download or a hostile hot update would leave them, written over the good
// built-in ones: every buffer is verified before a field is read, and each catalogue takes its own missing-file
// path. The bundle manifest falls back to the engine's manifest, the asset map leaves lookups missing with an
// error (and the reader not loaded), the unloadable list is empty with its warning.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/AssetMapBundleFB_generated.h"
#include "framework/asset/catalogue/CatalogueFormat.h"
#include "framework/asset/catalogue/UnloadbleAssetBundle_generated.h"
#include "framework/asset/catalogue/VorexAssetBundleManifest.h"
#include "framework/asset/catalogue/VorexBundleManifestFB_generated.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Vorex::Framework::Asset;
using Platform::LogLevel;
using Vorex::Testing::AssetTest::CatalogueFixture;
using Vorex::Testing::AssetTest::DefaultBuild;
using Bytes = std::vector<std::uint8_t>;

// Picks the file name, the root reader, the verifier and the expected fallback of a case.
enum class Catalogue { BundleManifest, AssetMap, UnloadableList };

// The first vector and the first string each catalogue holds, as positions in its buffer.
struct Landmarks {
    // A FlatBuffers vector starts with its count, so the address of the vector object is also the
    // address of that count.
    std::size_t vectorLength; // the u32 count in front of the first vector
    // Overwriting this single byte leaves every offset and length in the buffer as it was.
    std::size_t stringEnd;    // the terminator of the first string
};

// Reads fields without verifying them, so `b` has to be a good buffer with at least one entry, as
// DefaultBuild gives for all three catalogues. A damage therefore calls it before changing
// anything.
Landmarks Find(Catalogue c, const Bytes& b) {
    // Turns an address inside the buffer into a distance from its start, which stays valid for any
    // copy of the same bytes.
    const auto at = [&](const void* p) {
        return static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - b.data());
    };
    switch (c) {
    case Catalogue::BundleManifest: {
        const auto* infos = GetVorexBundleManifestFB(b.data())->Infos();
        // c_str() points at the first character and size() leaves out the terminator, so their sum
        // is the terminator's position: a name of 6 characters starting at 100 has its zero at
        // 106.
        return {at(infos), at(infos->Get(0)->Name()->c_str()) + infos->Get(0)->Name()->size()};
    }
    case Catalogue::AssetMap: {
        const auto* h2b = GetAssetMapBundleFB(b.data())->H2b();
        return {at(h2b), at(h2b->Get(0)->Bundle()->c_str()) + h2b->Get(0)->Bundle()->size()};
    }
    case Catalogue::UnloadableList: {
        const auto* names = GetUnloadbleAssetBundle(b.data())->Bundles();
        return {at(names), at(names->Get(0)->c_str()) + names->Get(0)->size()};
    }
    }
    // Each enumerator returns from the switch; this covers any other value and keeps the function
    // returning on all paths.
    return {};
}

// Copies with memcpy, so `at` needs no alignment. There is no range check: the four bytes from
// `at` on must lie inside the buffer.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4); // little-endian host, as the format
}

// One way to spoil a buffer. The bytes come in by value, so the built file stays intact, and the
// catalogue comes along for damages that need its landmarks.
struct Damage : Vorex::Testing::NamedCase {
    std::function<Bytes(Catalogue, Bytes)> apply;
};

// An entry added here has to break the structure of all three catalogues in a way the verifier
// detects, or the test stops at its own assertion.
const Damage kDamages[] = {
    {{"RandomBytes"},
     [](Catalogue, Bytes b) {
         // A xorshift generator with a fixed start, so a failing run can be repeated with the same
         // bytes. The start must not be zero, since the shifts and xors would then yield only
         // zeros.
         std::uint32_t x = 2463534242u;
         for (auto& byte : b) {
             x ^= x << 13, x ^= x >> 17, x ^= x << 5;
             byte = static_cast<std::uint8_t>(x);
         }
         return b;
     }},
    {{"Truncated"},
     [](Catalogue, Bytes b) {
         b.resize(b.size() / 2);
         return b;
     }},
    {{"ZeroLength"}, [](Catalogue, Bytes) { return Bytes(); }},
    {{"RootOffsetPastTheEnd"},
     [](Catalogue, Bytes b) {
         // A FlatBuffer opens with the u32 offset of its root table, counted from the start. For a
         // buffer of 200 bytes this writes 264, which is 64 bytes past the end.
         PutU32(b, 0, static_cast<std::uint32_t>(b.size() + 64));
         return b;
     }},
    {{"VectorLengthPastTheBuffer"},
     [](Catalogue c, Bytes b) {
         // At four bytes an element this count claims 4,294,967,292 bytes, just within 32 bits and
         // far beyond the buffer. Find runs on the still good bytes, before the write.
         PutU32(b, Find(c, b).vectorLength, 0x3FFFFFFF);
         return b;
     }},
    {{"StringWithoutTerminator"},
     [](Catalogue c, Bytes b) {
         // The verifier requires a zero byte after each string, so the changed terminator alone is
         // enough for a refusal.
         b[Find(c, b).stringEnd] = 'x';
         return b;
     }},
};

struct CatalogueCase : Vorex::Testing::NamedCase {
    Catalogue which;
};

const CatalogueCase kCatalogues[] = {
    {{"BundleManifest"}, Catalogue::BundleManifest},
    {{"AssetMap"}, Catalogue::AssetMap},
    {{"UnloadableList"}, Catalogue::UnloadableList},
};

using Row = std::tuple<CatalogueCase, Damage>;

// The fixture is already a gtest class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class HostileCatalogue : public CatalogueFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(HostileCatalogue, TakesTheMissingFilePath) {
    const auto& [catalogue, damage] = GetParam();
    const Catalogue which = catalogue.which;
    const char* file = which == Catalogue::BundleManifest ? CatalogueFormat::kBundleManifestFile
                       : which == Catalogue::AssetMap     ? CatalogueFormat::kAssetMapFile
                                                          : CatalogueFormat::kUnloadableFile;
    // Good built-in catalogues come first, so the one damaged override is the only difference from
    // a working start.
    const auto files = StartWith(DefaultBuild());
    const Bytes damaged = damage.apply(which, FileNamed(files, file).bytes);
    {
        // Proves that the damage is real before the reader is tried. Without this check a harmless
        // change would load normally, and a failure below would point at the reader instead of the
        // case.
        flatbuffers::Verifier v(damaged.data(), damaged.size());
        ASSERT_FALSE(which == Catalogue::BundleManifest ? VerifyVorexBundleManifestFBBuffer(v)
                     : which == Catalogue::AssetMap     ? VerifyAssetMapBundleFBBuffer(v)
                                                        : VerifyUnloadbleAssetBundleBuffer(v))
            << "the damage must be one the verifier sees";
    }
    // Has to come before Init, which reads the catalogues; the copy in the writable folder is used
    // in place of the built-in one.
    WriteOuter(file, damaged);

    AssetBundleUtils::Init();
    std::optional<std::string> bundle, asset;
    switch (which) {
    case Catalogue::BundleManifest:
        EXPECT_TRUE(log.HasContaining(LogLevel::Info, AssetBundleUtils::kFrameworkManifestFailed));
        // The same answer as in DefaultBuild, so callers see no difference when the other manifest
        // replies.
        EXPECT_EQ(AssetBundleUtils::GetDirectDependencies("ui"), std::vector<std::string>{"common"})
            << "answered by the engine's manifest";
        EXPECT_TRUE(AssetBundleUtils::GetAssetBundleHash("ui").IsValid());
        break;
    case Catalogue::AssetMap:
        EXPECT_FALSE(AssetBundleUtils::IsInited());
        EXPECT_FALSE(AssetBundleUtils::TryGetAssetBundleName("sword.png", bundle, asset));
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "assetMapName.txt is missing or damaged"));
        break;
    // DefaultBuild lists "common" as unloadable, so the false below shows that the list was
    // dropped. The reader still counts as loaded, and asset lookups go on working.
    case Catalogue::UnloadableList:
        EXPECT_TRUE(AssetBundleUtils::IsInited());
        EXPECT_FALSE(AssetBundleUtils::IsUnloadbleBundle("common"));
        EXPECT_TRUE(log.HasContaining(LogLevel::Warning, AssetBundleUtils::kUnloadableFailed));
        EXPECT_TRUE(AssetBundleUtils::TryGetAssetBundleName("sword.png", bundle, asset));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, HostileCatalogue,
                         ::testing::Combine(::testing::ValuesIn(kCatalogues), ::testing::ValuesIn(kDamages)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // Gives names such as AssetMap_Truncated. gtest needs them unique and
                             // made of letters, digits and underscores, so both tables keep to
                             // such names.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
