// Pipeline selection by mode and level, and refused selections that change nothing.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app-core/helpers/PipelineAssetManager.h"
#include "platform/journal/Journal.h"
#include "platform/log/Log.h"
#include "platform/render/RenderPipeline.h"
#include "platform/testing/FreshProcess.h"

namespace {

using OrbCore::GraphicMode;
using OrbCore::PipelineAssetManager;
using Platform::RenderPipelineSettings;

std::shared_ptr<Platform::RenderPipelineAsset> Pipeline(const std::string& name) {
    return std::make_shared<Platform::RenderPipelineAsset>(name);
}

class PipelineAssetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        Platform::Journal::Reset();
        asset = std::make_shared<PipelineAssetManager>();
        asset->phoneMode() = {Pipeline("phone0"), Pipeline("phone1")};
        asset->ARMode() = {Pipeline("ar0")};
        asset->VRMode() = {Pipeline("vr0"), Pipeline("vr1"), Pipeline("vr2")};
    }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    static std::string Current() {
        auto quality = RenderPipelineSettings::QualityLevelPipeline();
        auto fallback = RenderPipelineSettings::DefaultPipeline();
        EXPECT_EQ(quality, fallback); // both slots always get the same entry
        return quality ? quality->GetName() : "";
    }

    std::shared_ptr<PipelineAssetManager> asset;
};

TEST_F(PipelineAssetManagerTest, EnablingTakesTheConfiguredModeAtLevelZero) {
    EXPECT_EQ(asset->configuredMode(), GraphicMode::VR); // a fresh asset's
    EXPECT_EQ(asset->level(), -1);
    EXPECT_EQ(PipelineAssetManager::Instance(), nullptr);
    asset->SetConfiguredMode(GraphicMode::Phone);
    asset->Enable();
    EXPECT_EQ(PipelineAssetManager::Instance(), asset);
    EXPECT_EQ(asset->mode(), GraphicMode::Phone);
    EXPECT_EQ(asset->level(), 0);
    EXPECT_EQ(Current(), "phone0");
    const auto recorded =
        Platform::Journal::Last(RenderPipelineSettings::kFacility, RenderPipelineSettings::kSetQualityLevelCall);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->args, (std::vector<std::string>{"phone0"}));

    asset->SetLevel(1);
    EXPECT_EQ(Current(), "phone1");
    asset->Enable(); // already enabled: no second notice, the level stays
    EXPECT_EQ(asset->level(), 1);
    // The mode changes at the current level.
    EXPECT_FALSE(asset->SetMode(GraphicMode::Phone));
    EXPECT_TRUE(asset->SetMode(GraphicMode::VR));
    EXPECT_EQ(Current(), "vr1");
    asset->Disable();
    EXPECT_EQ(PipelineAssetManager::Instance(), nullptr);
}

TEST_F(PipelineAssetManagerTest, RefusedSelectionsChangeNothing) {
    asset->Enable(); // VR, level 0
    asset->SetLevel(2);
    const auto sets = Platform::Journal::Entries().size();
    EXPECT_THROW(asset->SetLevel(3), std::out_of_range);
    EXPECT_THROW(asset->SetLevel(-1), std::out_of_range);
    EXPECT_THROW(asset->SetMode(GraphicMode::AR), std::out_of_range); // AR has no level 2
    EXPECT_THROW(asset->SetMode(GraphicMode::None), std::invalid_argument);
    EXPECT_EQ(asset->mode(), GraphicMode::VR);
    EXPECT_EQ(asset->level(), 2);
    EXPECT_EQ(Current(), "vr2");
    EXPECT_EQ(Platform::Journal::Entries().size(), sets);

    // An asset whose configured mode has no list is enabled without a pipeline, and says why.
    auto empty = std::make_shared<PipelineAssetManager>();
    empty->SetConfiguredMode(GraphicMode::None);
    Platform::LogCapture log;
    empty->Enable();
    EXPECT_EQ(PipelineAssetManager::Instance(), empty);
    EXPECT_EQ(empty->level(), -1);
    EXPECT_EQ(Current(), "vr2");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, PipelineAssetManager::kNoModeList));
}

} // namespace
