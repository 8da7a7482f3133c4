// The catalogue reader over catalogues the content builder wrote into a built-in package, with writable
// overrides: lookups, the dependency fallbacks, paths, the caches, and loading again.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/AssetUtils.h"
#include "framework/asset/catalogue/CatalogueFormat.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Vorex::Framework::Asset;
using Platform::LogLevel;
using Vorex::Testing::AssetTest::CatalogueFixture;
using Vorex::Testing::AssetTest::DefaultBuild;
using Vorex::Testing::AssetTest::TextBytes;

// Adds nothing to the shared fixture; it only gives the tests below their suite name.
class AssetBundleUtilsTest : public CatalogueFixture {};

TEST_F(AssetBundleUtilsTest, AnAssetPathFindsItsBundleByTheLowerCasedFileName) {
    StartWith(DefaultBuild());
    AssetBundleUtils::Init();
    ASSERT_TRUE(AssetBundleUtils::IsInited());
    std::optional<std::string> bundle, asset;
    // Both separators and upper case in one path: the text after the last separator, lower-cased,
    // is "sword.png", which is also the asset name handed back.
    ASSERT_TRUE(AssetBundleUtils::TryGetAssetBundleName("UI\\Icons/Sword.PNG", bundle, asset));
    EXPECT_EQ(bundle, "ui");
    EXPECT_EQ(asset, "sword.png");
    EXPECT_FALSE(AssetBundleUtils::TryGetAssetBundleName("UI/Icons/Axe.png", bundle, asset));
    // A miss has to clear both outputs, which still held "ui" and "sword.png" from the call
    // before.
    EXPECT_FALSE(bundle || asset);
    // A path that ends in a separator has an empty file name, and that finds nothing.
    EXPECT_FALSE(AssetBundleUtils::TryGetAssetBundleName("UI/Icons/", bundle, asset));

    std::string byAsset;
    EXPECT_TRUE(AssetBundleUtils::TryGetBundleByAsset("font.txt", byAsset));
    EXPECT_EQ(byAsset, "common");
    // This lookup takes the name as given: "font.txt" was found just above, and the same name with
    // a capital letter is not.
    EXPECT_FALSE(AssetBundleUtils::TryGetBundleByAsset("Font.txt", byAsset));
    // The miss empties the string that held "common".
    EXPECT_EQ(byAsset, "");
    EXPECT_TRUE(AssetBundleUtils::ExistResPath("assets\\common\\font.txt")); // the path map
    EXPECT_TRUE(AssetBundleUtils::ExistResPath("font.txt"));                 // the hash of the whole text
    // Backslashes are accepted by the path lookup, but letter case is not folded.
    EXPECT_FALSE(AssetBundleUtils::ExistResPath("Assets/Common/Font.txt"));
}

TEST_F(AssetBundleUtilsTest, TheFolderIndexListsThePathsOfAFolder) {
    StartWith(DefaultBuild());
    AssetBundleUtils::Init();
    // The last component is dropped and the rest lower-cased, so the folder looked up is
    // "assets/ui/icons" and "anything" need not exist.
    const auto icons = AssetBundleUtils::GetAllAssetNamesUnderFolder("Assets/UI/Icons/anything");
    ASSERT_TRUE(icons);
    // Compared as a vector, so the order counts too: the folder index keeps the paths in the order
    // of the map file.
    EXPECT_EQ(*icons, (std::vector<std::string>{"assets/ui/icons/sword.png", "assets/ui/icons/shield.png",
                                                "assets/ui/icons/sword.png_low"}));
    // An unknown folder gives no value instead of an empty list, and the error names the folder in
    // its lower-cased form.
    EXPECT_FALSE(AssetBundleUtils::GetAllAssetNamesUnderFolder("Assets/None/x"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "[Vorex]查找目录assets/none失败"));
}

TEST_F(AssetBundleUtilsTest, WithoutThePathMapOnlyHashesAnswer) {
    auto d = DefaultBuild();
    // With no path entries the reader leaves pathToBundle without a value and the folder index
    // empty.
    d.writePathMap = false;
    StartWith(d);
    AssetBundleUtils::Init();
    // The whole text is no key in the hash table, which is keyed by file name, so the full path
    // fails here while the lookup at the end, which reduces its path to "font.txt", succeeds.
    EXPECT_FALSE(AssetBundleUtils::ExistResPath("assets/common/font.txt"));
    EXPECT_FALSE(AssetBundleUtils::GetAllAssetNamesUnderFolder("assets/common/x"));
    std::optional<std::string> bundle, asset;
    EXPECT_TRUE(AssetBundleUtils::TryGetAssetBundleName("Assets/Common/Font.txt", bundle, asset));
}

// A later entry with the same hash or path wins; a hash entry without a bundle reads as an empty name.
TEST_F(AssetBundleUtilsTest, LaterAssetMapEntriesWin) {
    StartWith(DefaultBuild());
    // Computed at run time so that both entries written below carry exactly the hash that the
    // lookup of "sword.png" forms.
    const std::uint32_t sword = AssetUtils::GetHashCode("sword.png");
    // The override has to be in place before Init, which is when the asset map is read.
    WriteOuter(CatalogueFormat::kAssetMapFile,
               Vorex::Testing::AssetTest::Flatc("AssetMapBundleFB.fbs",
                                                R"({"H2b": [{"Hash": )" + std::to_string(sword) +
                                                    R"(, "Bundle": "first"}, {"Hash": )" + std::to_string(sword) +
                                                    R"(, "Bundle": "second"}, {"Hash": 5}],
                      "P2b": [{"Path": "x/y.txt", "Bundle": "p1"}, {"Path": "x/y.txt", "Bundle": "p2"}]})"));
    AssetBundleUtils::Init();
    std::string bundle;
    EXPECT_TRUE(AssetBundleUtils::TryGetBundleByAsset("sword.png", bundle));
    EXPECT_EQ(bundle, "second");
    // No hash entry was written for this path, so the answer comes from the path map, where the
    // second entry replaced the first.
    EXPECT_TRUE(AssetBundleUtils::TryGetBundleByAsset("x/y.txt", bundle));
    EXPECT_EQ(bundle, "p2");
    // "x/z" selects the folder "x". The repeated path counts twice there, because the folder index
    // appends each entry while the path map replaces.
    EXPECT_EQ(AssetBundleUtils::GetAllAssetNamesUnderFolder("x/z")->size(), 2u);
}

TEST_F(AssetBundleUtilsTest, DependenciesAndACycle) {
    StartWith(DefaultBuild());
    AssetBundleUtils::Init();
    EXPECT_EQ(AssetBundleUtils::GetDirectDependencies("ui"), std::vector<std::string>{"common"});
    // The bundles "a" and "b" depend on each other. The walk has to end when it comes back to its
    // start, and the start is not listed among its own dependencies.
    EXPECT_EQ(AssetBundleUtils::GetAllDependencies("a"), std::vector<std::string>{"b"});
    EXPECT_EQ(AssetBundleUtils::GetAllDependencies("b"), std::vector<std::string>{"a"});
    EXPECT_TRUE(AssetBundleUtils::GetAllDependencies("common").empty());
    EXPECT_EQ(AssetBundleUtils::GetAllAssetBundles(), (std::vector<std::string>{"a", "b", "common", "ui"}));
    EXPECT_TRUE(AssetBundleUtils::GetAssetBundleHash("ui").IsValid());
    EXPECT_EQ(AssetBundleUtils::GetCrc("ui"), AssetBundleUtils::GetCrc("ui"));
    // 0 is also the answer when no CRC can be given, so a nonzero value shows that the entry was
    // really found.
    EXPECT_NE(AssetBundleUtils::GetCrc("ui"), 0u);
    EXPECT_TRUE(AssetBundleUtils::IsUnloadbleBundle("common"));
    EXPECT_FALSE(AssetBundleUtils::IsUnloadbleBundle("ui"));
}

// Each flag says whether the build writes that dependency source; the base holds the case name
// shown in the test output.
struct FallbackCase : Vorex::Testing::NamedCase {
    bool bundleManifest;
    bool engineManifest;
    bool textManifest;
};

class DependencyFallback : public CatalogueFixture, public ::testing::WithParamInterface<FallbackCase> {};

// The bundle manifest, else the engine's manifest object in the main bundle (packed in a content file and read
// in place), else the engine's text manifest: each alone gives the same dependencies.
TEST_P(DependencyFallback, EachSourceGivesTheSameDependencies) {
    // The three sources are switched on the build description before StartWith, so the catalogue
    // holds only what the case allows.
    auto d = DefaultBuild();
    d.writeBundleManifest = GetParam().bundleManifest;
    d.writeEngineManifest = GetParam().engineManifest;
    d.writeTextManifest = GetParam().textManifest;
    StartWith(d);
    AssetBundleUtils::Init();
    ASSERT_TRUE(AssetBundleUtils::IsInited());
    EXPECT_EQ(AssetBundleUtils::GetDirectDependencies("ui"), std::vector<std::string>{"common"});
    EXPECT_EQ(AssetBundleUtils::GetAllDependencies("a"), std::vector<std::string>{"b"});
    auto all = AssetBundleUtils::GetAllAssetBundles();
    // The order of the names may differ between sources, so they are sorted before the comparison.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"a", "b", "common", "ui"}));
    // Dependencies are the same from each source, but hashes are not: the case with only the text
    // manifest expects an invalid hash, the other two a valid one.
    EXPECT_EQ(AssetBundleUtils::GetAssetBundleHash("ui").IsValid(), !GetParam().textManifest);
}

// Exactly one flag is true in each row. With two set, the source tried first could answer and hide
// a failure in the later one.
const FallbackCase kFallbacks[] = {
    {{"BundleManifest"}, true, false, false},
    {{"EngineManifest"}, false, true, false},
    {{"TextManifest"}, false, false, true},
};
INSTANTIATE_TEST_SUITE_P(Sources, DependencyFallback, ::testing::ValuesIn(kFallbacks), Vorex::Testing::CaseName{});

TEST_F(AssetBundleUtilsTest, ATextManifestCutOffAtTheEndKeepsWhatWasRead) {
    // The parser works on the text alone, so no catalogue is started. The text stops inside the
    // dependency list of "c" without a final newline, and that last entry must still be stored.
    const auto deps = AssetBundleUtils::ParseTextManifest("ManifestFileVersion: 0\n"
                                                          "  Info_0:\n    Name: a\n    Dependencies:\n"
                                                          "      Dependency_0: b\n      Dependency_1: c\n"
                                                          "  Info_1:\n    Name: b\n    Dependencies: {}\n"
                                                          "  Info_2:\n    Name: c\n    Dependencies:\n"
                                                          "      Dependency_0: a");
    EXPECT_EQ(deps.at("a"), (std::vector<std::string>{"b", "c"}));
    // "Dependencies: {}" gives an entry with an empty list; at() would throw if the name were
    // missing altogether.
    EXPECT_TRUE(deps.at("b").empty());
    EXPECT_EQ(deps.at("c"), std::vector<std::string>{"a"});
    // Cut off right after the name, the entry is still kept, with no dependencies.
    EXPECT_EQ(AssetBundleUtils::ParseTextManifest("  Info_0:\n    Name: only").at("only").size(), 0u);
    EXPECT_TRUE(AssetBundleUtils::ParseTextManifest("no entries\n").empty());
}

TEST_F(AssetBundleUtilsTest, QueriesBeforeInitAskForInit) {
    StartWith(DefaultBuild());
    // Before Init the direct query returns no value, whereas the list queries below return empty
    // lists. None of them loads the catalogue by itself.
    EXPECT_FALSE(AssetBundleUtils::GetDirectDependencies("ui"));
    EXPECT_TRUE(AssetBundleUtils::GetAllDependencies("ui").empty());
    EXPECT_TRUE(AssetBundleUtils::GetAllAssetBundles().empty());
    EXPECT_FALSE(AssetBundleUtils::GetAssetBundleHash("ui").IsValid());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetBundleUtils::kPleaseInit));
    // The CRC query reports through a message of its own, so it is checked apart from the shared
    // one.
    EXPECT_EQ(AssetBundleUtils::GetCrc("ui"), 0u);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetBundleUtils::kCrcNotInited));
    std::optional<std::string> bundle, asset;
    EXPECT_FALSE(AssetBundleUtils::TryGetAssetBundleName("sword.png", bundle, asset));
}

// The asset map used to be marked loaded before it was read: one bad start left the reader empty for good.
TEST_F(AssetBundleUtilsTest, AMissingAssetMapIsTriedAgainByTheNextInit) {
    auto d = DefaultBuild();
    d.writeAssetMap = false;
    const auto files = StartWith(d);
    AssetBundleUtils::Init();
    // A missing asset map does not throw out of Init; it leaves the reader uninitialised and logs
    // an error.
    EXPECT_FALSE(AssetBundleUtils::IsInited());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "assetMapName.txt is missing or damaged"));
    std::optional<std::string> bundle, asset;
    EXPECT_FALSE(AssetBundleUtils::TryGetAssetBundleName("sword.png", bundle, asset));

    // Builds the default catalogue again, this time with its asset map, and copies only that one
    // file into the writable folder.
    const auto built = Vorex::Testing::AssetTest::CB::BundleBuilder::Build(DefaultBuild());
    WriteOuter(CatalogueFormat::kAssetMapFile, FileNamed(built, CatalogueFormat::kAssetMapFile).bytes);
    // A plain Init is enough here, without ReInit, because the failed load was not recorded as
    // done.
    AssetBundleUtils::Init();
    EXPECT_TRUE(AssetBundleUtils::IsInited());
    EXPECT_TRUE(AssetBundleUtils::TryGetAssetBundleName("sword.png", bundle, asset));
}

TEST_F(AssetBundleUtilsTest, ReInitAnswersFromNewFilesWithAnEmptyCache) {
    StartWith(DefaultBuild());
    AssetBundleUtils::Init();
    // Two different names asked for, so two cache entries that ReInit has to drop.
    AssetBundleUtils::GetAssetBundlePath("ui");
    AssetBundleUtils::GetAssetBundlePath("common");
    EXPECT_EQ(AssetBundleUtils::PathCacheCount(), 2);

    auto d = DefaultBuild();
    // The first bundle is "ui". It gets another dependency and one more asset, so both the
    // manifest and the asset map must be read again for the checks at the end to pass.
    d.bundles[0].dependencies = {"a"};
    d.bundles[0].assets.push_back({"Assets/UI/Axe.png", TextBytes("axe")});
    for (const auto& f : Vorex::Testing::AssetTest::CB::BundleBuilder::Build(d))
        WriteOuter(f.name, f.bytes);
    // The new files are already on disk, yet the answer is still the old one until ReInit runs.
    EXPECT_EQ(AssetBundleUtils::GetDirectDependencies("ui"), std::vector<std::string>{"common"})
        << "read at Init, not again";
    AssetBundleUtils::ReInit();
    // Checked straight after ReInit, before a path query could fill the cache again.
    EXPECT_EQ(AssetBundleUtils::PathCacheCount(), 0);
    EXPECT_EQ(AssetBundleUtils::GetDirectDependencies("ui"), std::vector<std::string>{"a"});
    std::optional<std::string> bundle, asset;
    EXPECT_TRUE(AssetBundleUtils::TryGetAssetBundleName("axe.png", bundle, asset));
}

TEST_F(AssetBundleUtilsTest, BundlePathsWritableFirstAndTheCacheHolds2048Names) {
    StartWith(DefaultBuild());
    AssetBundleUtils::Init();
    std::string path;
    EXPECT_TRUE(AssetBundleUtils::TryGetAssetBundlePath("ui", path));
    // No writable copy of "ui" was written, so its path lies in the built-in package.
    EXPECT_TRUE(path.starts_with(Vorex::Core::FileSystem::InnerPackage::InnerRoot())) << path;
    EXPECT_FALSE(
        AssetBundleUtils::TryGetAssetBundlePath("nowhere", path)); // cached: not in the built-in package either

    // "common" is first asked for after its writable copy exists, so no earlier cached path can
    // take part in the answer.
    WriteOuter("common", TextBytes("newer"));
    EXPECT_TRUE(AssetBundleUtils::TryGetAssetBundlePath("common", path));
    EXPECT_EQ(path, Outer("Bundles/Android/common"));
    EXPECT_EQ(AssetBundleUtils::GetAssetBundleOuterPackagePath("x"), Outer("Bundles/Android/x"));
    // The same path in pieces: root, bundle folder and name, which joined give the writable path
    // of "x".
    EXPECT_EQ(
        AssetBundleUtils::GetAssetBundlePathParts("x"),
        (std::vector<std::string>{Vorex::Core::FileSystem::OuterPackage::GetRootPath(), "Bundles/Android/", "x"}));

    // 3000 different names are more than the cache holds, so the count must stop at the capacity
    // and not grow with the names.
    for (int i = 0; i < 3000; ++i)
        AssetBundleUtils::GetAssetBundlePath("b" + std::to_string(i));
    EXPECT_EQ(AssetBundleUtils::PathCacheCount(), AssetBundleUtils::kPathCacheCapacity);
}

TEST_F(AssetBundleUtilsTest, ScatterFoldersAreThreeDigitsOfTheHashModulo200) {
    StartWith(DefaultBuild());
    const std::uint32_t hash = AssetUtils::GetHashCode("a");
    // Three digits and the terminator. The remainder is at most 199, so it fits, and a remainder
    // of 7 is written as "007".
    char folder[4];
    std::snprintf(folder, sizeof folder, "%03u", hash % 200);
    EXPECT_EQ(AssetBundleUtils::GetBundleScatterFolder("a"), folder);
    // An empty name has a fixed folder, but the relative path of an empty name, checked below,
    // leaves the scatter folder out.
    EXPECT_EQ(AssetBundleUtils::GetBundleScatterFolder(""), "000");
    EXPECT_EQ(AssetBundleUtils::GetRelativeBundlePath("a", true), std::string("Bundles/Android/") + folder + "/a");
    EXPECT_EQ(AssetBundleUtils::GetRelativeBundlePath("", true), "Bundles/Android/");
    // Without the second argument the settings decide whether the scatter folder is used.
    EXPECT_EQ(AssetBundleUtils::GetRelativeBundlePath("a"), "Bundles/Android/a") << "the settings keep scatter off";
}

TEST_F(AssetBundleUtilsTest, SceneExtensionsAndTheCrcFiles) {
    // Pure text work, so it runs before any catalogue is started.
    EXPECT_EQ(AssetBundleUtils::RemoveSceneFileExtension("Assets/Login.scene"), "Assets/Login");
    // Only an extension at the very end is removed; ".scene" in the middle of the name stays.
    EXPECT_EQ(AssetBundleUtils::RemoveSceneFileExtension("Login.scene.txt"), "Login.scene.txt");

    const auto files = StartWith(DefaultBuild());
    // No writable files exist yet, so the first call finds too few .manifest files and logs that.
    AssetBundleUtils::InitCrcMap();
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Fewer than two .manifest files"));
    // Puts the whole build, its .manifest files included, into the writable folder so that the
    // second call has something to read.
    for (const auto& f : files)
        WriteOuter(f.name, f.bytes);
    AssetBundleUtils::InitCrcMap();
    AssetBundleUtils::Init();
    // Two independent sources must agree: the CRC read from the .manifest files and the one given
    // by the loaded catalogue.
    EXPECT_EQ(AssetBundleUtils::GetCrcFromCrcMap("ui"), AssetBundleUtils::GetCrc("ui"));
    // The main bundle is in the CRC map as well, and its value is checked against a CRC computed
    // from the built bytes.
    EXPECT_EQ(AssetBundleUtils::GetCrcFromCrcMap("Android"),
              Vorex::Testing::AssetTest::CB::BundleBuilder::Crc(FileNamed(files, "Android").bytes));
}

} // namespace
