// Three hundred frames of all six features on a walking, turning camera with a resize and each feature switched
// off and on, both ways: after every frame nothing temporary is left out, no keyword of a feature that is off
// stays on, and no feature keeps a record of a disabled camera.
#include <gtest/gtest.h>

#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/ShaderGlobals.h"
#include "rendering/effects/DynamicWindFeature.h"
#include "rendering/effects/GTAORenderFeature.h"
#include "rendering/effects/HighDefinitionShadowFeature.h"
#include "rendering/effects/StarglintFeature.h"
#include "rendering/effects/VolumetricFogFeature.h"
#include "rendering/effects/tests/EffectsFixture.h"
#include "shadow-cache/TransparentShadowFeature.h"

namespace {

using namespace Platform;
using namespace Elvora;

// Sets up all six features with the scene content they work on: a sun, a shadow caster, a flare
// batch and two cameras of different sizes. The features stay members so that the test can switch
// them and look into their records while the renderer runs them.
class EffectsLongRun : public Elvora::Testing::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // Five passes give valid indices 0 to 4. Multi-bounce is turned on below so that its
        // global keyword has a reason to be set, which gives the later check for a left-over
        // keyword something to find.
        gtao->settings().s = KeepShader("GTAO", 5);
        gtao->settings().MultiBounce = true;
        fog->settings.filterShader = KeepShader(VolumetricFogFeature::kFilterShader, 1);
        fog->settings.composeShader = KeepShader(VolumetricFogFeature::kComposeShader, 1);
        fog->settings.copyDepthShader = KeepShader(VolumetricFogFeature::kCopyDepthShader, 1);
        wind->settings.mode = DynamicWindMode::Both;
        // Iterates over the addresses of the material slots, so the assignment in the body fills
        // the settings themselves and not copies.
        for (auto* m : {&wind->settings.drawMotorMat, &wind->settings.advectMat, &wind->settings.grassCollisionMat,
                        &wind->settings.grassCollisionFadeMat, &wind->settings.grassCollisionMoveMat})
            *m = std::make_shared<Material>("Wind");
        flares->occlusionShader = KeepShader("Occlusion", 1);
        for (auto f : features())
            renderer->AddRendererFeature(f);

        main = MakeCamera("Main", true, 32, 16);
        other = MakeCamera("Other", false, 16, 16);
        auto sun = SceneObject::Create("Sun");
        sun->AddComponent<Light>();
        sun->AddComponent<HighDefinitionLight>();
        sun->GetTransform()->SetRotation(Quaternion::AngleAxis(60, {1, 0, 0}));
        auto caster = SceneObject::Create("Caster");
        auto mesh = std::make_shared<Mesh>();
        // Two opposite corners are enough to span a box from (-1, 0, -1) to (1, 2, 1).
        mesh->vertices = {{-1, 0, -1}, {1, 2, 1}};
        caster->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        caster->AddComponent<MeshRenderer>();
        caster->AddComponent<HighDefinitionShadow>();
        auto batch = SceneObject::Create("Flares")->AddComponent<StarglintBatch>();
        batch->flares = {{{0, 5, 40}, {0, 1, 0}, 1, false}, {{5, 5, 40}, {0, 1, 0}, 1, true}};
        batch->material = std::make_shared<Material>("Flare");
        // Comes after the flares and the material are assigned, so the meshes are set up with both
        // in place.
        batch->SetUpMeshes();
        PipelineShadows::Lighting().mainLightIndex = 0;
    }
    // Fixture members are destroyed only after TearDown has finished. The features are therefore
    // let go by hand here, before the base class drops the renderer and then ends the engine layer
    // beneath it.
    void TearDown() override {
        gtao.reset();
        fog.reset();
        hd.reset();
        wind.reset();
        transparent.reset();
        flares.reset();
        EffectsFixture::TearDown();
    }
    // The order matters to the test: the position in this list decides in which frames a feature
    // is switched off.
    std::vector<std::shared_ptr<ScriptableRendererFeature>> features() const {
        return {gtao, fog, hd, wind, transparent, flares};
    }
    // A feature counts as on only if both switches are set, since the test turns each of them off
    // in separate stretches.
    static bool On(const ScriptableRendererFeature& f) { return f.m_Active && f.internalActive; }

    // What the features hold across frames, each of them pooled: GTAO's and fog's histories, the HD map and
    // the flare occlusion target and its source.
    int HeldTargets() const {
        // The expected number of pooled targets is read from the features' present state, not
        // fixed in advance, because it changes as features and cameras go off and on. Each camera
        // can add two for GTAO and three for fog; the shadow map adds one and the flares two, so
        // the sum is at most 2 * 5 + 1 + 2 = 13. A feature without a pass, or a camera without a
        // record, adds nothing.
        int held = 0;
        for (const auto& camera : {main, other}) {
            if (gtao->pass()) {
                if (const auto* r = gtao->pass()->perCameraData().Find(camera.get()))
                    held += (r->phingphongRT[0] != nullptr) + (r->phingphongRT[1] != nullptr);
            }
            if (fog->pass()) {
                if (const auto* r = fog->pass()->perCameraData().Find(camera.get()))
                    held += (r->rts[0] != nullptr) + (r->rts[1] != nullptr) + (r->lastDepth != nullptr);
            }
        }
        held += hd->shadowMap() != nullptr;
        held += flares->occlusionTexture() ? 2 : 0;
        return held;
    }

    std::shared_ptr<Elvota::GTAO::GTAORenderFeature> gtao = std::make_shared<Elvota::GTAO::GTAORenderFeature>();
    std::shared_ptr<VolumetricFogFeature> fog = std::make_shared<VolumetricFogFeature>();
    std::shared_ptr<HighDefinitionShadowFeature> hd = std::make_shared<HighDefinitionShadowFeature>();
    std::shared_ptr<DynamicWindFeature> wind = std::make_shared<DynamicWindFeature>();
    std::shared_ptr<TransparentShadowFeature> transparent = std::make_shared<TransparentShadowFeature>();
    std::shared_ptr<StarglintFeature> flares = std::make_shared<StarglintFeature>();
    std::shared_ptr<Camera> main, other;
};

TEST_F(EffectsLongRun, ThreeHundredFramesLeaveNothingBehind) {
    auto manager = DynamicWindMgr::GetInstance();
    const auto all = features();
    int receiverFrames = 0, transparentFrames = 0, occlusionFrames = 0;
    for (int frame = 0; frame < 300; ++frame) {
        auto t = main->GetTransform();
        t->SetPosition({0.1f * static_cast<float>(frame), 1, 0.05f * static_cast<float>(frame)});
        t->SetRotation(Quaternion::AngleAxis(static_cast<float>(frame), {0, 1, 0}));
        manager->UpdateActorPos(t->GetPosition());
        // Over the run this adds 43 collisions (frames 0, 7, ... 294) and the next block 60 winds
        // (frames 0, 5, ... 295), enough for a queue that never empties to show.
        if (frame % 7 == 0)
            manager->AddCollisionWorldSpace(t->GetPosition(), 1);
        if (frame % 5 == 0)
            manager->AddDynamicWind(DynamicWindType::Omni, 1, t->GetPosition(), {2, 0, 0}, {});
        // A new target size halfway through makes size-dependent histories meet a change while the
        // features are running.
        if (frame == 150)
            main->SetTargetTexture(std::make_shared<RenderTexture>(48, 24, 24, RenderTextureFormat::Default));
        // Each feature goes off for a stretch of frames, by turns through SetActive and the quality flag.
        for (std::size_t k = 0; k < all.size(); ++k) {
            // Feature k is off through SetActive in frames start to start + 9, and through
            // internalActive in start + 20 to start + 29. For k = 0 that is 20 to 29 and 40 to 49;
            // k = 1 begins at 60. The stretches never overlap, so at most one feature is off at a
            // time, and the last one is back on at frame 250.
            const int start = 20 + static_cast<int>(k) * 40;
            if (frame == start)
                all[k]->SetActive(false);
            if (frame == start + 10)
                all[k]->SetActive(true);
            if (frame == start + 20)
                all[k]->internalActive = false;
            if (frame == start + 30)
                all[k]->internalActive = true;
        }
        // The second camera is disabled for frames 100 to 119. GTAO and fog are both on throughout
        // that stretch, so their records are checked while the features are running.
        if (frame == 100)
            other->GetSceneObject()->SetActive(false);
        if (frame == 120)
            other->GetSceneObject()->SetActive(true);

        std::vector<std::shared_ptr<Camera>> cameras{main};
        if (other->GetSceneObject()->ActiveSelf())
            cameras.push_back(other);
        Frame(cameras);

        // Equality catches both directions: a temporary that was not given back makes the count
        // too high, and a held target that was released too early makes it too low. The assertion
        // ends the test at the first bad frame, whose number is printed.
        ASSERT_EQ(RenderTexture::TemporaryCount(), HeldTargets()) << "frame " << frame;
        // These targets are registered under global ids by command lists, so each id must have no
        // target left once the frame is over.
        for (int id : {Elvota::GTAO::GTAOPass::AOTextureId(), VolumetricFogPass::FogTextureId(),
                       DynamicWindPass::last_VelocityRT_ID(), DynamicWindPass::last_grassCollision_RT_ID()})
            ASSERT_EQ(CommandBuffer::TemporaryTarget(id), nullptr) << "frame " << frame;
        receiverFrames += ShaderGlobals::IsKeywordEnabled(HighDefinitionShadowFeature::kReceiverKeyword);
        transparentFrames += ShaderGlobals::IsKeywordEnabled(TransparentShadowFeature::TRANSPARENT_SHADOW_KEYWORD);
        occlusionFrames += !CommandsOf(Elvota::GTAO::GTAOPass::kCommandListName).empty();
        // Only the off state is checked. A feature that is on may leave its keyword set or clear
        // it by itself after the camera.
        if (!On(*gtao)) {
            ASSERT_FALSE(ShaderGlobals::IsKeywordEnabled(Elvota::GTAO::GTAOPass::kMultiBounceKeyword)) << frame;
            ASSERT_FALSE(ShaderGlobals::IsKeywordEnabled(Elvota::GTAO::GTAOPass::kKeyword)) << frame;
        }
        if (!On(*hd)) {
            ASSERT_FALSE(ShaderGlobals::IsKeywordEnabled(HighDefinitionShadowFeature::kReceiverKeyword)) << frame;
        }
        if (!On(*transparent)) {
            ASSERT_FALSE(ShaderGlobals::IsKeywordEnabled(TransparentShadowFeature::TRANSPARENT_SHADOW_KEYWORD))
                << frame;
        }
        if (!other->GetSceneObject()->ActiveSelf()) {
            ASSERT_EQ(gtao->pass()->perCameraData().Find(other.get()), nullptr);
            ASSERT_EQ(fog->pass()->perCameraData().Find(other.get()), nullptr) << frame;
        }
    }
    // The checks above bite: each feature ran in most frames.
    EXPECT_GT(receiverFrames, 200);
    // Each feature is switched off for 20 of the 300 frames, so 200 leaves room for that and still
    // fails if a feature stays idle after being switched back on.
    EXPECT_GT(transparentFrames, 200);
    EXPECT_GT(occlusionFrames, 200);
    // Far more than ten collisions were added, so this bound shows that the queue does not grow
    // with the length of the run.
    EXPECT_LE(manager->Quene_CollisionNotPlayer().size(), 10u);
    EXPECT_EQ(CommandBufferPool::OutCount(), 0);
}

} // namespace
