/*
 * Runs the wind feature through whole frames and checks what it leaves behind: the commands
 * recorded under each sampler name, the shader globals, the manager's queues and the count of
 * temporary textures. Tests queue motors or collisions on the manager, render with the main camera
 * through Frame, then read the draws by position. Expected offsets and radii are world distances
 * divided by 32, the value also expected in the w of WF_ActorCenterWS. The last test needs no
 * frame: it calls the vegetation settings directly.
 */
#include "rendering/effects/DynamicWindFeature.h"

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/NamedCase.h"
#include "rendering/effects/tests/EffectsFixture.h"

namespace {

using namespace Platform;
using Elvora::DynamicWindFeature;
using Elvora::DynamicWindMgr;
using Elvora::DynamicWindMode;
using Elvora::DynamicWindPass;
using Elvora::DynamicWindType;

// Supplies a feature with all five materials set and a main camera. Each material has its own
// short shader name, so a test can tell from a draw which step made it.
class WindTest : public Elvora::Testing::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        auto& s = feature->settings;
        s.drawMotorMat = std::make_shared<Material>("Motor");
        s.advectMat = std::make_shared<Material>("Advect");
        s.grassCollisionMat = std::make_shared<Material>("Collision");
        s.grassCollisionFadeMat = std::make_shared<Material>("Fade");
        s.grassCollisionMoveMat = std::make_shared<Material>("Move");
        renderer->AddRendererFeature(feature);
        main = MakeCamera("Main", true);
    }
    void TearDown() override {
        // Drops the test's own reference before the base fixture tears down.
        feature.reset();
        EffectsFixture::TearDown();
    }
    // Keeps the recorded order, so an index into the result stands for a step of the pass.
    std::vector<RenderCommand> DrawsOf(const char* list) const {
        return OfKind(CommandsOf(list), RenderCommandKind::DrawMesh);
    }

    std::shared_ptr<DynamicWindFeature> feature = std::make_shared<DynamicWindFeature>();
    std::shared_ptr<Camera> main;
};

// Covers both ends of the queues: a full queue refuses the newcomer, and a frame takes the oldest
// entry.
TEST_F(WindTest, QueuesHoldTenAndLoseOneEntryPerFrame) {
    feature->settings.mode = DynamicWindMode::Both;
    auto manager = DynamicWindMgr::GetInstance();
    // Eleven adds with x from 0 to 10: the entries 0 to 9 fill the queue, and the one with x = 10
    // is refused.
    for (int i = 0; i < 11; ++i) {
        manager->AddDynamicWind(DynamicWindType::Omni, 1, {static_cast<float>(i), 0, 0}, {2, 0, 0}, {});
        manager->AddCollisionWorldSpace({static_cast<float>(i), 0, 0}, 1);
    }
    EXPECT_EQ(manager->Queue_MotorData().size(), 10u);
    EXPECT_EQ(manager->Quene_CollisionNotPlayer().size(), 10u);
    EXPECT_EQ(manager->Quene_CollisionNotPlayer().back().PosWs.x, 9); // the newest was dropped
    // Takes the entry with x = 0 from both queues, which leaves nine with x = 1 in front.
    Frame({main});
    EXPECT_EQ(manager->Queue_MotorData().size(), 9u);
    EXPECT_EQ(manager->Quene_CollisionNotPlayer().size(), 9u);
    EXPECT_EQ(manager->Queue_MotorData().front().positionWS.x, 1);
    Frame({MakeCamera("Other")}); // no pass for other cameras: nothing consumed
    EXPECT_EQ(manager->Queue_MotorData().size(), 9u);
}

// Leaves the mode at its default, which runs the grass step. The order of reads and writes is the
// point here: a step that read the texture it was writing would show up in the story.
TEST_F(WindTest, CollisionStepStampsOneCollisionScaledByTheArea) {
    DynamicWindMgr::GetInstance()->AddCollisionWorldSpace({8, 0.5f, 0}, 2);
    Frame({main});
    const auto commands = CommandsOf(DynamicWindPass::kGrassSampler);
    const int depthId = Shader::PropertyToID("_WF_GrassCollisionDepthRT");
    const auto& p = DynamicWindFeature::RT_GrassCollision();
    // fade: P -> T; stamp: T -> P; spring: P -> T; publish T.
    std::vector<std::string> story;
    // Shortens the commands to words: P is the shared collision field and T any other texture. The
    // property id separates a step's input from the final publish, as both are SetGlobalTexture
    // commands.
    for (const auto& c : commands) {
        if (c.kind == RenderCommandKind::SetGlobalTexture)
            story.push_back(std::string(c.id == depthId ? "in:" : "out:") + (c.target == p ? "P" : "T"));
        else if (c.kind == RenderCommandKind::DrawMesh)
            story.push_back("draw:" + c.material->GetShaderName());
        else if (c.kind == RenderCommandKind::SetRenderTarget)
            story.push_back(std::string("to:") + (c.target == p ? "P" : "T"));
    }
    EXPECT_EQ(story, (std::vector<std::string>{"in:P", "to:T", "draw:Fade", "in:T", "to:P", "draw:Collision", "in:P",
                                               "to:T", "draw:Move", "out:T"}));
    const auto draws = DrawsOf(DynamicWindPass::kGrassSampler);
    // Draw 1 is the stamp. Radius 2 / 32 = 0.0625 and x offset 8 / 32 = 0.25, while the height of
    // 0.5 arrives unscaled.
    EXPECT_FLOAT_EQ(draws[1].material->GetFloat("WF_CollisionRadius"), 0.0625f);
    EXPECT_EQ(draws[1].material->GetVector("WF_CollisionToCenterOffset"), (Vector4{0.25f, 0.5f, 0, 0}));
    EXPECT_FLOAT_EQ(draws[2].material->GetFloat("WF_GrassSpringCircle"), 4);

    Frame({main}); // nothing queued: fade and spring only
    EXPECT_EQ(DrawsOf(DynamicWindPass::kGrassSampler).size(), 2u);
}

// Two motors are queued but each frame stamps one, so the vortex is checked in the first frame and
// the rectangle in the second.
TEST_F(WindTest, MotorsStampTheirShapeIntoTheVelocityField) {
    feature->settings.mode = DynamicWindMode::DynamicWind;
    auto manager = DynamicWindMgr::GetInstance();
    manager->UpdateActorPos({16, 0, 0});
    manager->AddDynamicWind(DynamicWindType::Vortex_CCW, 3, {24, 0, 8}, {4, 0, 0}, {});
    manager->AddDynamicWind(DynamicWindType::Rect, 5, {16, 0, 16}, {8, 16, 0.5f}, {1, 0, 0});
    Frame({main});
    auto draws = DrawsOf(DynamicWindPass::kWindSampler);
    ASSERT_EQ(draws.size(), 2u); // advect, motor
    // The actor went from the origin to x = 16, and 16 / 32 = 0.5.
    EXPECT_EQ(draws[0].material->GetVector("WF_ActorMoveOffset"), (Vector4{0.5f, 0, 0, 0}));
    EXPECT_EQ(draws[1].pass, 2);
    // Measured from the actor, not the origin: (24 - 16) / 32 = 0.25 in x and 8 / 32 = 0.25 in z.
    EXPECT_EQ(draws[1].material->GetVector("WF_DynamicWindToCenterOffset"), (Vector4{0.25f, 0, 0.25f, 0}));
    // Only x of the size given to the vortex is its radius: 4 / 32 = 0.125.
    EXPECT_FLOAT_EQ(draws[1].material->GetFloat("WF_DynamicWindRadius"), 0.125f);
    EXPECT_EQ(draws[1].material->GetFloat("WF_DynamicWindStrength"), 3);
    EXPECT_EQ(OfKind(CommandsOf(DynamicWindPass::kWindSampler), RenderCommandKind::CopyTexture).size(), 2u);
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_WF_DynamicWindRT")), DynamicWindFeature::RT_Velocity());

    Frame({main});
    draws = DrawsOf(DynamicWindPass::kWindSampler);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].material->GetVector("WF_ActorMoveOffset"), (Vector4{0, 0, 0, 0})); // the actor stood still
    EXPECT_EQ(draws[1].pass, 3);
    // The first two sizes are scaled, 8 / 32 = 0.25 and 16 / 32 = 0.5; the third, 0.5, is passed
    // on as it is.
    EXPECT_EQ(draws[1].material->GetVector("WF_DynamicWindGeometry"), (Vector4{0.25f, 0.5f, 0.5f, 0}));
    EXPECT_EQ(draws[1].material->GetVector("WF_DynamicWindDir"), (Vector4{1, 0, 0, 0}));
    EXPECT_EQ(*ShaderGlobals::GetVector(Shader::PropertyToID("WF_ActorCenterWS")), (Vector4{16, 0, 0, 32}));
}

// One mode with the steps it should run; the base holds the name shown for the case.
struct ModeCase : Vorex::Testing::NamedCase {
    DynamicWindMode mode;
    bool wind, grass;
};
const ModeCase kModes[] = {
    {{"Grass"}, DynamicWindMode::Grass, false, true},
    {{"DynamicWind"}, DynamicWindMode::DynamicWind, true, false},
    {{"Both"}, DynamicWindMode::Both, true, true},
};
class WindModes : public WindTest, public ::testing::WithParamInterface<ModeCase> {};

// Checks each mode in both directions: the steps it names must record commands and the others must
// record none.
TEST_P(WindModes, RunTheirStepsAndReleaseEveryTemporary) {
    const auto& c = GetParam();
    feature->settings.mode = c.mode;
    Frame({main});
    EXPECT_EQ(!CommandsOf(DynamicWindPass::kWindSampler).empty(), c.wind);
    EXPECT_EQ(!CommandsOf(DynamicWindPass::kGrassSampler).empty(), c.grass);
    // The two flags add up as integers, one temporary for each step that runs: 1 for a single step
    // and 2 for Both.
    EXPECT_EQ(OfKind(CommandsOf("Camera Cleanup"), RenderCommandKind::ReleaseTemporaryRT).size(),
              static_cast<std::size_t>(c.wind + c.grass));
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
}
INSTANTIATE_TEST_SUITE_P(Modes, WindModes, ::testing::ValuesIn(kModes), Vorex::Testing::CaseName{});

// Asks through Instance(), whose null result shows that rendering a frame did not create a manager
// as a side effect.
TEST_F(WindTest, WithoutAManagerTheActorIsAtTheOriginAndNothingIsMade) {
    Frame({main});
    EXPECT_EQ(DynamicWindMgr::Instance(), nullptr);
    EXPECT_EQ(*ShaderGlobals::GetVector(Shader::PropertyToID("WF_ActorCenterWS")), (Vector4{0, 0, 0, 32}));
}

// Only the motor material is missing, yet the grass step, whose own materials are present, must be
// skipped too.
TEST_F(WindTest, AMissingMotorMaterialRunsNeitherStep) {
    feature->settings.mode = DynamicWindMode::Both;
    feature->settings.drawMotorMat = nullptr;
    // Must exist before the frame, or the error would be logged with nothing capturing it.
    LogCapture log;
    Frame({main});
    EXPECT_TRUE(log.Has(LogLevel::Error, DynamicWindPass::kMaterialNotCreated));
    EXPECT_TRUE(CommandsOf(DynamicWindPass::kWindSampler).empty());
    EXPECT_TRUE(CommandsOf(DynamicWindPass::kGrassSampler).empty());
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
}

// The fields are reached through static accessors, so they must become null when the feature is
// switched off and be made again when it is switched on.
TEST_F(WindTest, SharedFieldsLiveFromCreateToDestroyRes) {
    ASSERT_NE(DynamicWindFeature::RT_Velocity(), nullptr);
    EXPECT_EQ(DynamicWindFeature::RT_Velocity()->GetName(), "DynamicWind_RT");
    EXPECT_EQ(DynamicWindFeature::RT_GrassCollision()->Format(), RenderTextureFormat::RGHalf);
    EXPECT_EQ(DynamicWindFeature::RT_GrassCollision()->Width(), 64);
    // Holding a reference keeps the object readable after the feature lets go, so the test can see
    // that it was destroyed and not merely forgotten.
    auto old = DynamicWindFeature::RT_Velocity();
    feature->SetActive(false);
    EXPECT_EQ(DynamicWindFeature::RT_Velocity(), nullptr);
    EXPECT_TRUE(old->IsDestroyed());
    feature->SetActive(true);
    EXPECT_NE(DynamicWindFeature::RT_Velocity(), nullptr);
}

// Publishes the settings twice: first with a nearly zero direction and most textures unset, then
// with a real direction and a lower quality.
TEST_F(WindTest, VegetationGlobals) {
    auto setting = SceneObject::Create("Wind")->AddComponent<Elvora::VegetationGlobalWindSetting>();
    // Too short to normalise: it must be published as zero, not stretched to (1, 0, 0).
    setting->windDir = {0.000001f, 0, 0};
    setting->globalTreeSpeed = 15;
    setting->globalGrassSpeed = 2;
    setting->stormStrength = 1;
    setting->stormFrontTime = 1;
    setting->stormSlientTime = 2;
    auto ambient = std::make_shared<Texture2D>(2, 2);
    setting->ambientTexture = ambient;
    setting->SetGlobalShaderParameters();
    EXPECT_EQ(*ShaderGlobals::GetVector(Shader::PropertyToID("_Global_WindDir")), (Vector4{0, 0, 0, 0}));
    EXPECT_EQ(*ShaderGlobals::GetFloat(Shader::PropertyToID("_Global_TreeSpeed")), 1);
    EXPECT_EQ(*ShaderGlobals::GetVector(Shader::PropertyToID("_StormParams")), (Vector4{3, 0, 0, 6}));
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_Global_AmbientMap")), ambient);
    // This map was never assigned, so the white texture takes its place; the check on its pixel
    // below confirms that it really is white.
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_Global_Tree_DetailNoiseMap_H")),
              Texture2D::whiteTexture());
    EXPECT_EQ(Texture2D::whiteTexture()->GetPixel(0, 0), Color::White());

    // The length is 5, so the published direction is 3 / 5 = 0.6 and 4 / 5 = 0.8.
    setting->windDir = {3, 0, 4};
    setting->vegetationTreeAnimQualityType = Elvora::VegetationTreeAnimQualityType::Middle;
    // Assigned on purpose: white in the last check then shows that the quality level held the map
    // back, not that there was none to publish.
    setting->detailNoiseL = ambient;
    setting->SetGlobalShaderParameters();
    const Vector4 d = *ShaderGlobals::GetVector(Shader::PropertyToID("_Global_WindDir"));
    EXPECT_FLOAT_EQ(d.x, 0.6f);
    EXPECT_FLOAT_EQ(d.z, 0.8f);
    // Middle publishes the ambient map only.
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_Global_Tree_DetailNoiseMap_L")),
              Texture2D::whiteTexture());
}

} // namespace
