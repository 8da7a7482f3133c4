// A bundle manifest from outside may chain its bundles as long as its bytes go: the walks over dependencies (all
// dependencies of a bundle, the count of a bundle's cycles) keep their own stacks, so a chain of 20,000 bundles is
// walked on a thread with a 256 KiB stack in the order the recursive walk gave, and a bundle's cycles counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/bundle/AssetBundleLoaderBundles.h"
#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueFormat.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/testing/SmallStack.h"

namespace {

using namespace Vorex::Framework::Asset;
using Vorex::Testing::AssetTest::CatalogueFixture;

class DependencyChainTest : public CatalogueFixture {};

constexpr int kChain = 20000;

std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "b%05d", i);
    return name;
}

// Bundle i depends on i + 1 (and, with `closed`, the last on the first); names sort in index order.
std::string ChainManifest(bool closed) {
    std::string json = R"({"Infos": [)";
    for (int i = 0; i < kChain; ++i) {
        const int next = i + 1 < kChain ? i + 1 : (closed ? 0 : -1);
        json += (i ? "," : "") + std::string(R"({"Name": ")") + Name(i) + R"(", "Dependencies": [)" +
                (next >= 0 ? std::to_string(next) : "") + "]}";
    }
    return json + "]}";
}

TEST_F(DependencyChainTest, LongChainsAreWalkedOnASmallStack) {
    StartWith(Vorex::Testing::AssetTest::DefaultBuild());
    for (const bool closed : {false, true}) {
        WriteOuter(CatalogueFormat::kBundleManifestFile,
                   Vorex::Testing::AssetTest::Flatc("VorexBundleManifestFB.fbs", ChainManifest(closed)));
        AssetBundleUtils::ReInit();
        ASSERT_EQ(AssetBundleUtils::GetDirectDependencies(Name(0)), std::vector<std::string>{Name(1)});
        Vorex::Testing::RunOnSmallStack([&] {
            const std::vector<std::string> all = AssetBundleUtils::GetAllDependencies(Name(0));
            ASSERT_EQ(all.size(), static_cast<std::size_t>(kChain - 1));
            for (int i = 1; i < kChain; ++i)
                ASSERT_EQ(all[i - 1], Name(i)) << "depth-first order";
        });
        // The first bundle is in one cycle when the last leads back to it (counted on the main thread, as the
        // count must be).
        const BundleRef first(Name(0), nullptr, 1);
        EXPECT_EQ(first.CircularDepCount(), closed ? 1 : 0);
    }
}

TEST_F(DependencyChainTest, ReferencesRefuseAChainDeeperThanTheBoundAndMakeNothingBelowIt) {
    StartWith(Vorex::Testing::AssetTest::DefaultBuild());
    WriteOuter(CatalogueFormat::kBundleManifestFile,
               Vorex::Testing::AssetTest::Flatc("VorexBundleManifestFB.fbs", ChainManifest(false)));
    AssetBundleUtils::ReInit();
    Vorex::Core::VorexCore::Instance();
    auto loader = std::make_shared<AssetBundleLoader>(std::make_shared<AssetBundleLoaderSetting>());
    using Bundles = AssetBundleLoaderBundles;

    // Within the bound: the reference and every one below it.
    const int within = kChain - Bundles::kMaxDependencyDepth + 10;
    EXPECT_NE(loader->CreateBundleRef(Name(within)), nullptr);
    EXPECT_NE(loader->FindBundleRef(Name(kChain - 1)), nullptr);
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, "chained deeper"));

    // Past it: a reference without a bundle, the error logged, nothing made below it.
    const std::string text =
        Platform::FormatText(Bundles::kDependenciesTooDeep, {Name(0), std::to_string(Bundles::kMaxDependencyDepth)});
    const auto refused = loader->CreateBundleRef(Name(0));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->State(), BundleState::BUNDLE_LOADED) << "refused as a refused name is: loaded, no bundle";
    EXPECT_TRUE(refused->ShouldLoadBundle());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, text));
    EXPECT_EQ(loader->FindBundleRef(Name(1)), nullptr);
    try {
        loader->LoadBundle(Name(1), "Assets/x.txt");
        ADD_FAILURE() << "a chain past the bound loaded";
    } catch (const VorexAssetException& e) {
        EXPECT_NE(std::string(e.what()).find("chained deeper than 256 bundles"), std::string::npos) << e.what();
    }
    EXPECT_EQ(loader->FindBundleRef(Name(2)), nullptr);
}

} // namespace
