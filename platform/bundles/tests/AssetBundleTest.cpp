// The engine's bundle container over real files: at an offset of a plain file, read in place from an entry of
// a built-in package zipped by the zip tool, assets made on request, unloading with and without the loaded
// objects, the engine's own manifest, and damaged containers refused with a reason.
#include "platform/bundles/AssetBundle.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bundles/BundleFormat.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace Platform;
using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& s) {
    return {s.begin(), s.end()};
}

// Three text assets, the middle one empty, so a zero-length asset goes through the same path as
// the others. The order here is the order GetAllAssetNames must give back.
Bytes Sample() {
    return BundleFormat::Write("ui", {{"sword.png", BundleFormat::kTextAsset, B("sword")},
                                      {"shield.png", BundleFormat::kTextAsset, B("")},
                                      {"icons.txt", BundleFormat::kTextAsset, B("sword\nshield")}});
}

class AssetBundleTest : public ::testing::Test {
protected:
    // Only the paths are set: base.apk does not exist until a test zips it. The streaming path
    // points inside that package, which sends a load below it to a package entry instead of a
    // plain file.
    void SetUp() override {
        EngineOptions options;
        options.app.dataPath = dir / "base.apk";
        options.app.streamingAssetsPath = "jar:file://" + options.app.dataPath + "!/assets";
        options.app.persistentDataPath = dir / "persistent";
        engine = std::make_unique<Engine>(options);
        BuiltinPackage::Reset();
    }
    // The engine goes first, while the process-wide state it was built on is still there;
    // FreshProcess then clears that state for the next test.
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    // `bytes` written at `offset` of a plain file (after junk).
    std::string PlainFile(const Bytes& bytes, std::size_t offset) {
        // The filler differs from a bundle's first bytes, so a load that ignored the offset would
        // fail. Every call writes the same bundle.bin, so a later call replaces the file of an
        // earlier one.
        Bytes file(offset, 0xAB);
        file.insert(file.end(), bytes.begin(), bytes.end());
        const std::string path = dir / "bundle.bin";
        FileSystem::WriteAllBytes(path, file);
        return path;
    }

    Vorex::Testing::TempFolder dir;
    std::unique_ptr<Engine> engine;
    // Built with the fixture, before SetUp runs, so it also captures what the engine logs while
    // starting.
    LogCapture log;
};

TEST_F(AssetBundleTest, OpensAtAnOffsetOfAPlainFile) {
    // 37 is odd, so nothing in the bundle can count on being aligned within the file.
    auto bundle = AssetBundle::LoadFromFile(PlainFile(Sample(), 37), 37);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->BundleName(), "ui");
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"sword.png", "shield.png", "icons.txt"}));
    auto sword = bundle->LoadAsset<TextAsset>("sword.png");
    ASSERT_TRUE(sword);
    EXPECT_EQ(sword->text(), "sword");
    EXPECT_EQ(sword->GetName(), "sword.png");
    EXPECT_EQ(bundle->LoadAsset("sword.png"), sword) << "one object per asset";
    // An empty asset still loads as an object with zero bytes, which differs from the null given
    // for an unknown name.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("shield.png")->bytes().size(), 0u);
    EXPECT_EQ(bundle->LoadAsset("Sword.png"), nullptr) << "names are exact";
    EXPECT_EQ(bundle->LoadAllAssets().size(), 3u);
}

TEST_F(AssetBundleTest, ReadsInPlaceFromAnEntryOfTheBuiltInPackage) {
    std::filesystem::create_directories(dir / "pkg/assets/Bundles");
    // The 11 bytes come before the bundle inside the entry, so the offset passed to LoadFromFile
    // counts from the start of the entry, not of the package.
    Bytes prefixed(11, 0);
    const Bytes bundle = Sample();
    prefixed.insert(prefixed.end(), bundle.begin(), bundle.end());
    FileSystem::WriteAllBytes(dir / "pkg/assets/Bundles/ui", prefixed);
    // The -0 option stores the files uncompressed, which lets the bundle be read in place from the
    // package. Zipping from inside pkg makes the entry names start with "assets/". The test needs
    // the zip tool on the machine.
    ASSERT_EQ(std::system(("cd '" + (dir / "pkg") + "' && zip -q -0 -r ../base.apk assets").c_str()), 0);

    auto opened = AssetBundle::LoadFromFile(Application::StreamingAssetsPath() + "/Bundles/ui", 11);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->LoadAsset<TextAsset>("icons.txt")->text(), "sword\nshield");
    EXPECT_FALSE(AssetBundle::LoadFromFile(Application::StreamingAssetsPath() + "/Bundles/none"));
}

TEST_F(AssetBundleTest, UnloadKeepsOrDestroysWhatWasLoaded) {
    auto kept = AssetBundle::LoadFromFile(PlainFile(Sample(), 0));
    auto sword = kept->LoadAsset("sword.png");
    kept->Unload(false);
    EXPECT_TRUE(kept->IsUnloaded());
    // Unload(false) closes the bundle but leaves the object usable, while Unload(true) below
    // destroys what the bundle had loaded.
    EXPECT_FALSE(sword->IsDestroyed());
    EXPECT_EQ(kept->LoadAsset("icons.txt"), nullptr) << "the file is closed";

    auto dropped = AssetBundle::LoadFromFile(PlainFile(Sample(), 0));
    auto shield = dropped->LoadAsset("shield.png");
    dropped->Unload(true);
    EXPECT_TRUE(shield->IsDestroyed());
}

TEST_F(AssetBundleTest, TheEngineManifestListsBundlesHashesAndDependencies) {
    Hash128 hash = Hash128::Parse("000102030405060708090a0b0c0d0e0f");
    // Dependencies are indices into the same list: the {1} of "ui" names entry 1, "common".
    const Bytes manifest = BundleFormat::WriteManifest({{"ui", hash, {1}}, {"common", {}, {}}});
    auto main = AssetBundle::LoadFromFile(PlainFile(
        BundleFormat::Write("Android", {{"assetbundlemanifest", BundleFormat::kManifestAsset, manifest}}), 0));
    auto object = main->LoadAsset<AssetBundleManifest>(AssetBundleManifest::kAssetName);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetAllAssetBundles(), (std::vector<std::string>{"ui", "common"}));
    EXPECT_EQ(object->GetAssetBundleHash("ui"), hash);
    EXPECT_EQ(object->GetAssetBundleHash("ui").ToString(), "000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(object->GetDirectDependencies("ui"), std::vector<std::string>{"common"});
    EXPECT_TRUE(object->GetDirectDependencies("none").empty());
    EXPECT_FALSE(Hash128::Parse("").IsValid());
    EXPECT_FALSE(Hash128::Parse("zz0102030405060708090a0b0c0d0e0f").IsValid());

    // A dependency index outside the list makes the manifest damaged: the asset is not made.
    Bytes bad = BundleFormat::WriteManifest({{"ui", hash, {5}}});
    // Index 5 lies outside a list of one. The container around the manifest is intact, so opening
    // succeeds and the damage shows only when the asset is loaded.
    auto damaged = AssetBundle::LoadFromFile(
        PlainFile(BundleFormat::Write("Android", {{"assetbundlemanifest", BundleFormat::kManifestAsset, bad}}), 0));
    EXPECT_EQ(damaged->LoadAsset(AssetBundleManifest::kAssetName), nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, BundleFormat::kBadManifest));
}

// `damage` takes the bytes by value, so a case changes its own copy. `offset` is where the bundle
// is opened, while the bytes are always written at 0.
struct DamageCase : Vorex::Testing::NamedCase {
    std::function<Bytes(Bytes)> damage;
    std::uint64_t offset;
    const char* reason;
};

class DamagedBundle : public AssetBundleTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedBundle, IsRefusedWithItsReason) {
    EXPECT_FALSE(AssetBundle::LoadFromFile(PlainFile(GetParam().damage(Sample()), 0), GetParam().offset));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, GetParam().reason));
}

// Overwrites four bytes in place, low byte first, as the container stores its numbers. The buffer
// must reach at least to at + 3.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The cases go through the opening checks one by one: first bytes, version, header length, asset
// range. Each change leaves the earlier checks passing, so the logged reason shows which check
// refused the file.
const DamageCase kDamages[] = {
    {{"NotABundle"},
     [](Bytes b) {
         b[0] = 'Z';
         return b;
     },
     0,
     BundleFormat::kNotABundle},
    {{"UnknownVersion"},
     [](Bytes b) {
         Put32(b, 4, 9);
         return b;
     },
     0,
     BundleFormat::kUnknownVersion},
    {{"HeaderPastTheFile"},
     [](Bytes b) {
         // A header length one greater than the whole file cannot fit.
         Put32(b, 8, static_cast<std::uint32_t>(b.size() + 1));
         return b;
     },
     0,
     BundleFormat::kTruncatedHeader},
    {{"Truncated"},
     [](Bytes b) {
         // Losing three bytes at the end keeps the header whole but leaves the asset data short.
         b.resize(b.size() - 3);
         return b;
     },
     0,
     BundleFormat::kAssetOutOfRange},
    {{"ShorterThanThePrefix"},
     [](Bytes b) {
         // Five bytes are too few for the fixed prefix, and the reason is then "not a bundle", not
         // a truncated header.
         b.resize(5);
         return b;
     },
     0,
     BundleFormat::kNotABundle},
    {{"OffsetPastTheEnd"}, [](Bytes b) { return b; }, 100000, BundleFormat::kTruncatedHeader},
};
INSTANTIATE_TEST_SUITE_P(Damages, DamagedBundle, ::testing::ValuesIn(kDamages), Vorex::Testing::CaseName{});

TEST_F(AssetBundleTest, AMissingFileIsLogged) {
    // The log must name the path, since the caller gets nothing but null.
    EXPECT_FALSE(AssetBundle::LoadFromFile(dir / "none"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, dir / "none"));
}

} // namespace
