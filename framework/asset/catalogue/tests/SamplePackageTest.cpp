// The sample package as the build writes it with the content builder's command: its bundles and catalogues are
// found by the catalogue reader, and a bundle packed in a content file opens in place with its asset.
#include <gtest/gtest.h>

#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "platform/bundles/AssetBundle.h"

namespace {

using namespace Vorex::Framework::Asset;

class SamplePackageTest : public Vorex::Testing::AssetTest::CatalogueFixture {};

TEST_F(SamplePackageTest, TheSampleBundlesAndTheirCataloguesLoad) {
    Configure(VOREX_SAMPLE_PACKAGE);
    InitPackages();
    AssetBundleUtils::Init();
    ASSERT_TRUE(AssetBundleUtils::IsInited());
    std::optional<std::string> bundle, asset;
    ASSERT_TRUE(AssetBundleUtils::TryGetAssetBundleName("Assets/UI/Login.txt", bundle, asset));
    EXPECT_EQ(bundle, "ui");
    EXPECT_EQ(AssetBundleUtils::GetAllDependencies("ui"), (std::vector<std::string>{"common", "fonts"}));
    EXPECT_EQ(AssetBundleUtils::GetAllDependencies("fonts"), std::vector<std::string>{"common"});
    EXPECT_TRUE(AssetBundleUtils::IsUnloadbleBundle("fonts"));

    std::string file;
    std::uint64_t offset = 0;
    ASSERT_TRUE(Vorex::Core::FileSystem::InnerPackage::TryGetFileEntry(AssetBundleUtils::GetAssetBundlePath("ui"), file,
                                                                       offset));
    auto opened = Platform::AssetBundle::LoadFromFile(file, offset);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->LoadAsset<Platform::TextAsset>(*asset)->text(), "Login: welcome\n");
}

} // namespace
