/*
 * Checks the flare effect, in which batches register with a shared manager and two passes use
 * them. The occlusion pass gathers the flares of the registered batches into one material and
 * blits it to a small texture; the draw pass then draws the batches' meshes with that texture. The
 * tests render frames and inspect the recorded commands, the material as recorded and the lists on
 * the batches. As the manager is reached through a single instance, a batch left registered would
 * make the feature active in a test that expects none.
 */
#include "rendering/effects/StarglintFeature.h"

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "rendering/effects/tests/EffectsFixture.h"

namespace {

using namespace Platform;
using Elvora::StarglintBatch;
using Elvora::StarglintFeature;
using Elvora::StarglintManager;
using Elvora::StarglintOcclusionPass;
using Elvora::StarglintPass;

class StarglintTest : public Elvora::Testing::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        feature->occlusionShader = KeepShader("Starglint/Occlusion", 1);
        renderer->AddRendererFeature(feature);
        main = MakeCamera("Main", true);
    }
    void TearDown() override {
        // Released before the base teardown, so the test's own pointer does not keep the feature
        // alive beyond it.
        feature.reset();
        EffectsFixture::TearDown();
    }
    // A batch of `count` flares along +z with x = first, first + 1, ...
    std::shared_ptr<StarglintBatch> Batch(int count, float first, bool meshes = true) {
        // The component is added first and filled afterwards, with the meshes set up last, once
        // flares, material and renderer are in place. With meshes = false the batch is registered
        // but has nothing to draw.
        auto object = SceneObject::Create("Flares");
        auto batch = object->AddComponent<StarglintBatch>();
        for (int i = 0; i < count; ++i)
            batch->flares.push_back({{first + static_cast<float>(i), 0, 10}, {0, 1, 0}, 1, false});
        batch->material = std::make_shared<Material>("Flare");
        batch->meshRenderer = object->AddComponent<MeshRenderer>();
        if (meshes)
            batch->SetUpMeshes();
        return batch;
    }
    std::shared_ptr<const Material> OcclusionMaterial() const {
        // Takes the last blit of the occlusion pass, or null when none was recorded; callers that
        // expect a blit can therefore tell that the pass did nothing.
        const auto blits = OfKind(CommandsOf(StarglintOcclusionPass::kSampler), RenderCommandKind::MaterialBlit);
        return blits.empty() ? nullptr : blits.back().material;
    }

    std::shared_ptr<StarglintFeature> feature = std::make_shared<StarglintFeature>();
    std::shared_ptr<Camera> main;
};

TEST_F(StarglintTest, ActiveExactlyWhileABatchIsRegistered) {
    EXPECT_FALSE(feature->isActive());
    Frame({main});
    EXPECT_EQ(PassCount<StarglintPass>(main) + PassCount<StarglintOcclusionPass>(main), 0);
    auto batch = Batch(1, 0);
    // Switching off and on again must leave one entry in the manager, not two.
    batch->SetEnabled(false);
    batch->SetEnabled(true);
    EXPECT_EQ(StarglintManager::Instance().Batches.size(), 1u);
    EXPECT_TRUE(feature->isActive());
    feature->m_Active = false; // the base's flags are not what decides
    EXPECT_TRUE(feature->isActive());
    feature->m_Active = true;
    // Deactivating the object takes its batch out of the manager, just as disabling the component
    // does, and the feature falls idle.
    batch->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(feature->isActive());
}

TEST_F(StarglintTest, FlaresOfAllBatchesAreGatheredInOrderAndOccludedBeforeTheDraw) {
    // The first batch has x = 0 to 2 and the second x = 3 to 7, so after gathering in order each
    // of the eight x values equals its index.
    auto first = Batch(3, 0);
    auto second = Batch(5, 3);
    Frame({main});
    const auto material = OcclusionMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetInt("_Count"), 8);
    const auto params = material->GetVectorArray("_FlareParameters");
    ASSERT_EQ(params.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(params[static_cast<std::size_t>(i)].x, static_cast<float>(i));
    EXPECT_EQ(material->GetFloatArray("_OcclusionRadiuses").size(), 8u);
    // One matrix serves the flares of both batches; it is compared with that of the first.
    EXPECT_EQ(material->GetMatrix("_OcclusionVP"), first->vpMatrix);
    // The tested point lies one unit from the flare towards the camera: 9 units deep.
    EXPECT_NEAR(first->screenParameters[0].w, 9, 1e-4f);
    EXPECT_GT(first->occlusionRadiuses[0], 0);

    // The order matters: the draw samples the texture that the occlusion pass fills in the same
    // frame.
    const auto& runs = context->PassesRun();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<StarglintOcclusionPass>(runs[0].pass), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<StarglintPass>(runs[1].pass), nullptr);
    const auto draws = OfKind(CommandsOf(StarglintPass::kSampler), RenderCommandKind::DrawMesh);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].mesh, first->mesh);
    EXPECT_EQ(draws[0].material->GetTexture("_OcclusionTex"), feature->occlusionTexture());
    EXPECT_EQ(feature->occlusionTexture()->Width(), 4);
    EXPECT_EQ(feature->occlusionTexture()->Format(), RenderTextureFormat::R8);
    EXPECT_FALSE(first->meshRenderer->IsEnabled()); // only the draw pass shows the flares
}

TEST_F(StarglintTest, MoreThanSixteenFlaresAreReportedFromTheNextFrameAndCutAtSixteen) {
    auto batch = Batch(16, 0);
    LogCapture log;
    Frame({main});
    // A second frame is needed because the report comes one frame late; a wrong error about
    // sixteen flares would not show after the first.
    Frame({main});
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // The seventeenth flare. In the frame that first sees it the count is already cut to 16, and
    // the error follows in the next frame.
    batch->flares.push_back({{16, 0, 10}, {0, 1, 0}, 1, false});
    Frame({main});
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(OcclusionMaterial()->GetInt("_Count"), 16);
    EXPECT_EQ(OcclusionMaterial()->GetVectorArray("_FlareParameters").size(), 16u);
    Frame({main});
    EXPECT_TRUE(log.Has(LogLevel::Error, StarglintOcclusionPass::kTooManyFlares));
    EXPECT_EQ(OcclusionMaterial()->GetFloatArray("_OcclusionRadiuses").size(), 16u);
}

TEST_F(StarglintTest, MeshesAlternateAndABatchWithoutThemOnlyLendsItsLists) {
    auto batch = Batch(2, 0);
    Frame({main});
    // The first frame switches to mesh 1 and the second back to mesh 0, so a frame does not write
    // the mesh drawn in the one before. Two flares of four vertices each make the 8 vertices
    // checked below.
    EXPECT_EQ(batch->mesh, batch->GetMesh(1));
    Frame({main});
    EXPECT_EQ(batch->mesh, batch->GetMesh(0));
    EXPECT_EQ(batch->mesh->vertices.size(), 8u);

    auto bare = Batch(1, 5, false);
    // Filled by hand because the geometry update, which would write these lists, does not run for
    // a batch without meshes. The 42 must arrive unchanged as the last entry, since this batch
    // registered second.
    bare->screenParameters = {{42, 0, 0, 1}};
    bare->occlusionRadiuses = {0.5f};
    Frame({main});
    EXPECT_EQ(bare->GeometryUpdateCount(), 0);
    EXPECT_EQ(OfKind(CommandsOf(StarglintPass::kSampler), RenderCommandKind::DrawMesh).size(), 1u);
    EXPECT_EQ(OcclusionMaterial()->GetVectorArray("_FlareParameters").back().x, 42);
}

TEST_F(StarglintTest, WithoutAnOcclusionShaderNothingIsOccluded) {
    feature->occlusionShader = nullptr;
    // The returned pointer may be dropped: the scene keeps the batch, as the single draw below
    // shows.
    Batch(2, 0);
    Frame({main});
    EXPECT_EQ(OcclusionMaterial(), nullptr);
    EXPECT_EQ(OfKind(CommandsOf(StarglintPass::kSampler), RenderCommandKind::DrawMesh).size(), 1u);
}

} // namespace
