// The engine layer's asset seam over the framework's asset manager, in resources mode over a built-in package the
// content builder writes: a proxy's load reaches the manager, its callback comes a frame after the answer, and its
// release gives the manager's reference back.
#include <gtest/gtest.h>

#include "client/app/EngineAssetLoader.h"
#include "engine/assets/AssetProxy.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/resources/ResourceLoader.h"
#include "framework/asset/tests/AssetFixture.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Vorex::Tools::ContentBuilder::PackageDescription;
using Vorex::Tools::ContentBuilder::RawEntry;

class EngineAssetLoaderTest : public AssetFixture {
protected:
    // The order matters: the package must exist before it is opened, and the loader builder and
    // settings must be in place before the manager's Init. The engine's seam is connected last,
    // once there is a manager behind it.
    void SetUp() override {
        AssetFixture::SetUp();
        PackageDescription description;
        description.rawEntries.push_back(RawEntry{"resources/bark.png", Bytes("bark")});
        BuildPackage(description);
        InitPackages();
        ResourceLoader::RegistBuilder();
        WriteSettings(SettingsText(AssetLoaderType::Resources));
        AssetManager::Init();
        ElvoraEngine::AssetLoaderAdaptor::SetAssetLoader(std::make_shared<Vorex::Client::EngineAssetLoader>());
    }
    void TearDown() override {
        // Disconnects the static seam before the base class tears down, so the engine layer keeps
        // no loader over a manager that is gone.
        ElvoraEngine::AssetLoaderAdaptor::SetAssetLoader(nullptr);
        AssetFixture::TearDown();
    }
};

TEST_F(EngineAssetLoaderTest, AProxyLoadsThroughTheManagerAndItsReleaseBalancesTheLoad) {
    std::vector<std::string> delivered;
    auto proxy =
        ElvoraEngine::AssetProxy::AssetLoadAsync("Trees/Bark.png",
                                                 [&](std::shared_ptr<ElvoraEngine::IAssetRef> ref, std::any) {
                                                     delivered.push_back(ref->AssetObject() ? "object" : "none");
                                                 },
                                                 {});
    // The callback arrives in a later frame, so the test steps the engine until something is
    // delivered.
    ASSERT_TRUE(StepUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ((std::vector<std::string>{"object"}), delivered);
    ASSERT_TRUE(proxy->IsLoadDone());

    // The load asked for "Trees/Bark.png", yet the cache finds the asset under the bare lower-case
    // name.
    auto held = AssetManager::GetAssetInCache("bark.png");
    ASSERT_TRUE(held);
    // Compares against the count at this moment instead of a fixed number, so the check concerns
    // just the one reference that Release gives back.
    const int whileLoaded = held->RefCount();
    proxy->Release();
    EXPECT_EQ(whileLoaded - 1, held->RefCount());

    int failures = 0;
    // No success callback is passed; the failure callback alone ends the wait, and the proxy is
    // then expected back in its idle state.
    auto missing = ElvoraEngine::AssetProxy::AssetLoadAsync("nothing.png", ElvoraEngine::kAnyAssetType, nullptr,
                                                            [&](std::any) { ++failures; }, {});
    ASSERT_TRUE(StepUntil([&] { return failures == 1; }));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "Load Asset Failure!! path: nothing.png"));
    EXPECT_EQ(ElvoraEngine::AssetProxy::kIdle, missing->Status());
}

} // namespace
} // namespace Vorex::Testing::AssetTest
