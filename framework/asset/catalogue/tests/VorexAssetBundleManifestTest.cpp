// The bundle manifest as the builder writes it and as flatc writes it from JSON: both ways the layout is the
// standard one, lookups binary-search by the unsigned UTF-8 bytes of the names, and damaged contents are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/asset/catalogue/BundleManifestBuild.h"
#include "framework/asset/catalogue/VorexAssetBundleManifest.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace Vorex::Framework::Asset;
using Vorex::Testing::AssetTest::Flatc;
using Vorex::Testing::AssetTest::Shell;

// The schema's path in the source tree, for a flatc command that runs inside a temporary folder.
std::string Schema(const char* name) {
    return Vorex::Testing::SourceFile(std::string("framework/asset/catalogue/") + name).string();
}

const std::string kHashA = "00112233445566778899aabbccddeeff";

// Input with hashes and checksums where only "ui" has a hash, so entries with and without one
// share a manifest.
std::vector<std::uint8_t> Built() {
    // Given out of order, with a capital (sorts first) and a two-byte character (sorts last).
    std::vector<BundleManifestSourceEntry> entries = {
        {"ui", kHashA, {"common", "Zeta"}},
        {"\xc3\xa9t\xc3\xa9", "", {}},
        {"common", "", {}},
        {"Zeta", "", {"common"}},
    };
    // Covers each bundle in the list: once a map is passed, a bundle absent from it makes Build
    // throw.
    const std::map<std::string, std::uint32_t> crcs = {
        {"ui", 7}, {"\xc3\xa9t\xc3\xa9", 8}, {"common", 9}, {"Zeta", 10}};
    return BundleManifestBuild::Build(entries, true, &crcs);
}

TEST(VorexAssetBundleManifestTest, TheBuilderSortsByBytesAndIndexesAfterTheSort) {
    VorexAssetBundleManifest manifest(Built());
    // The first bytes decide: Z is 0x5A, c is 0x63, u is 0x75 and the accented letter starts with
    // 0xC3. Compared as signed chars, 0xC3 would be -61 and come first.
    EXPECT_EQ(manifest.GetAllAssetBundles(), (std::vector<std::string>{"Zeta", "common", "ui", "\xc3\xa9t\xc3\xa9"}));
    // Dependencies are stored as indices into the sorted list, here 1 and 0. Indices taken from
    // the input order, 2 and 3, would now name "ui" and the accented bundle. The order within the
    // dependency list stays as given.
    EXPECT_EQ(manifest.GetDirectDependencies("ui"), (std::vector<std::string>{"common", "Zeta"}));
    EXPECT_EQ(manifest.GetDirectDependencies("Zeta"), std::vector<std::string>{"common"});
    EXPECT_EQ(manifest.GetAssetBundleHash("ui").ToString(), kHashA);
    EXPECT_EQ(manifest.GetCrc("\xc3\xa9t\xc3\xa9"), 8u);
    // Reaches both ends of the sorted list, where a binary search with a wrong bound would miss an
    // entry.
    for (const auto& name : manifest.GetAllAssetBundles())
        EXPECT_NE(manifest.InfosByKey(name), nullptr) << name;
}

TEST(VorexAssetBundleManifestTest, MissesAreCaseSensitiveAndLogged) {
    VorexAssetBundleManifest manifest(Built());
    // Starts after the manifest is loaded, so only messages from the queries count.
    Platform::LogCapture log;
    EXPECT_EQ(manifest.InfosByKey("UI"), nullptr);
    EXPECT_EQ(manifest.InfosByKey("zeta"), nullptr);
    EXPECT_TRUE(manifest.GetDirectDependencies("missing").empty());
    // Must stay ahead of the hash and checksum queries, since their misses do log errors.
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u) << "a missing dependency query is silent";
    EXPECT_FALSE(manifest.GetAssetBundleHash("missing").IsValid());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, VorexAssetBundleManifest::kHashMissing));
    EXPECT_EQ(manifest.GetCrc("missing"), 0u);
    EXPECT_TRUE(
        log.HasContaining(Platform::LogLevel::Error, std::string(VorexAssetBundleManifest::kNoBundleInfo) + "missing"));
}

TEST(VorexAssetBundleManifestTest, WithoutHashesOrCrcsTheFieldsAreEmpty) {
    // False leaves out the hash although the entry has one, and a null map means no checksums at
    // all.
    const std::vector<std::uint8_t> bytes = BundleManifestBuild::Build({{"a", kHashA, {}}}, false, nullptr);
    VorexAssetBundleManifest manifest(bytes);
    EXPECT_FALSE(manifest.GetAssetBundleHash("a").IsValid());
    EXPECT_EQ(manifest.GetCrc("a"), 0u);
    const std::map<std::string, std::uint32_t> none;
    // An empty map differs from a null one: checksums are wanted, and "a" has none.
    EXPECT_THROW(BundleManifestBuild::Build({{"a", "", {}}}, true, &none), VorexAssetException);
    // "b" is not among the entries, so there is no index to store for it.
    EXPECT_THROW(BundleManifestBuild::Build({{"a", "", {"b"}}}, true, nullptr), VorexAssetException);
}

// What the builder writes, flatc decodes field by field; what flatc writes from that JSON reads the same.
TEST(VorexAssetBundleManifestTest, TheLayoutIsStandardBothWays) {
    Vorex::Testing::TempFolder dir;
    const std::vector<BundleManifestSourceEntry> entries = {{"ui", kHashA, {"common"}}, {"common", "", {}}};
    // 4000000000 is above 2147483647, so a checksum handled as a signed number would come out
    // negative and fail the comparison below.
    const std::map<std::string, std::uint32_t> crcs = {{"ui", 4000000000u}, {"common", 1}};
    Platform::FileSystem::WriteAllBytes(dir / "m.bin", BundleManifestBuild::Build(entries, true, &crcs));
    // --strict-json puts the field names in quotes, which the searches below rely on, and
    // --raw-binary lets flatc read a file that carries no identifier.
    Shell("cd '" + dir.Path() + "' && flatc --json --raw-binary --strict-json '" + Schema("VorexBundleManifestFB.fbs") +
          "' -- m.bin 2>&1");
    std::ifstream in(dir / "m.json");
    // The extra parentheses keep this a variable; without them the line could be parsed as a
    // function declaration.
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find(R"("Name": "common")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("Hash": ")" + kHashA + "\""), std::string::npos) << json;
    EXPECT_NE(json.find(R"("Crc": 4000000000)"), std::string::npos) << json;
    // "ui" was given first, so finding "common" ahead of it shows that the sorted order is in the
    // file itself.
    EXPECT_LT(json.find(R"("Name": "common")"), json.find(R"("Name": "ui")")) << json;

    // The return trip: flatc now writes the binary, and the reader must give the same answers.
    VorexAssetBundleManifest back(Flatc("VorexBundleManifestFB.fbs", json));
    EXPECT_EQ(back.GetAllAssetBundles(), (std::vector<std::string>{"common", "ui"}));
    EXPECT_EQ(back.GetDirectDependencies("ui"), std::vector<std::string>{"common"});
    EXPECT_EQ(back.GetCrc("ui"), 4000000000u);
}

TEST(VorexAssetBundleManifestTest, NoInfosAnswersEmpty) {
    // An empty JSON object yields a valid root table whose Infos field is absent, so the reader
    // has no vector to search.
    VorexAssetBundleManifest manifest(Flatc("VorexBundleManifestFB.fbs", "{}"));
    EXPECT_TRUE(manifest.GetAllAssetBundles().empty());
    EXPECT_EQ(manifest.InfosByKey("a"), nullptr);
}

// An index outside Infos (negative or past the end) is skipped with an error; the valid ones are kept.
TEST(VorexAssetBundleManifestTest, DependencyIndicesOutOfRangeAreSkipped) {
    // With two entries the valid indices are 0 and 1. Of the four given, 1 leads to "b", while -1,
    // 2 (just past the end) and 7 each cost one error.
    VorexAssetBundleManifest manifest(Flatc(
        "VorexBundleManifestFB.fbs", R"({"Infos": [{"Name": "a", "Dependencies": [1, -1, 2, 7]}, {"Name": "b"}]})"));
    Platform::LogCapture log;
    EXPECT_EQ(manifest.GetDirectDependencies("a"), std::vector<std::string>{"b"});
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 3u);
}

} // namespace
