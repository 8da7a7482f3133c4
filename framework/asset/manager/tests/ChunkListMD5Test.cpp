// The chunk list's digest read from the built-in subpackage catalogue, written by the content builder: behind the
// subpackage guard only when the caller asks for the check.
#include <gtest/gtest.h>

#include <optional>

#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "platform/testing/NamedCase.h"
#include "tools/content-builder/SubpackageBuilder.h"

namespace Vorex::Testing::AssetTest {
namespace {

namespace CB = Tools::ContentBuilder;
using Platform::LogLevel;

// Runs one digest query for each table row against a package built for that row. A row with a
// chunk list name has the content builder produce the catalogue files, while a row without one
// leaves the package bare. Settings are then written and loaded, the subpackage download service
// is registered, and the returned text is compared along with the warning and error logs.
struct ChunkListCase : NamedCase {
    const char* chunkListName; // null: no catalogue in the package
    bool useSubPackage;
    bool check;
    const char* digest;
    // True only where the guard refuses: the check is asked for while subpackages are off. The
    // digest is then empty although a catalogue exists.
    bool warned;
};

// The cut is at the first underscore: "ab_cd_chunklist" gives "ab", "_chunklist" gives an empty
// digest, and "chunklist", having none, comes back whole.
const ChunkListCase kChunkListCases[] = {
    {{"SubpackagesOnChecked"}, "5d41402abc4b2a76_chunklist", true, true, "5d41402abc4b2a76", false},
    {{"SubpackagesOffUnchecked"}, "5d41402abc4b2a76_chunklist", false, false, "5d41402abc4b2a76", false},
    {{"SubpackagesOffCheckedWarns"}, "5d41402abc4b2a76_chunklist", false, true, "", true},
    {{"CutAtTheFirstUnderscore"}, "ab_cd_chunklist", true, true, "ab", false},
    {{"NoUnderscoreGivesTheWholeName"}, "chunklist", true, true, "chunklist", false},
    {{"LeadingUnderscoreGivesEmpty"}, "_chunklist", true, true, "", false},
    {{"NoCatalogue"}, nullptr, true, true, "", false},
};

class ChunkListMD5 : public AssetFixture, public ::testing::WithParamInterface<ChunkListCase> {};

TEST_P(ChunkListMD5, IsTheCatalogueNameBeforeTheFirstUnderscore) {
    const ChunkListCase& c = GetParam();
    PackageDescription description;
    if (c.chunkListName) {
        CB::SubpackageBuildDescription subpackage;
        subpackage.resources.push_back({"ui", Bytes("bundle bytes"), true, {"base"}});
        subpackage.chunkListName = c.chunkListName;
        for (auto& file : CB::SubpackageBuilder::ToPackageFiles(CB::SubpackageBuilder::Build(subpackage)))
            description.files.push_back(std::move(file));
    }
    BuildPackage(description);
    InitPackages();
    // The file must be written before InitSetting, which loads the useSubPackage value that the
    // guard depends on.
    WriteSettings(SettingsText(AssetLoaderType::AssetBundle, c.useSubPackage));
    AssetManager::InitSetting();
    SubpackageDownloadServiceBuilder::Regist();

    EXPECT_EQ(AssetManager::GetChunkListMD5(c.check), c.digest);
    EXPECT_EQ(log.HasContaining(LogLevel::Warning, AssetManager::kSubPackageNotOpen), c.warned);
    // An empty digest has several causes, so the log tells them apart: this error must appear for
    // the row without a catalogue and stay absent for the others, including the refused one.
    EXPECT_EQ(log.HasContaining(LogLevel::Error,
                                Framework::Asset::Subpackage::SubPackageBundleInfoContainer::kCatalogueMissing),
              c.chunkListName == nullptr);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, ChunkListMD5, ::testing::ValuesIn(kChunkListCases), CaseName{});

} // namespace
} // namespace Vorex::Testing::AssetTest
