/*
 * Drives whole render systems and single batches against the recording Graphics, then checks batch
 * sizes, record slots and the draws that came out. Before each test the fixture resets the
 * process-wide state the code reads: instancing support, the combine threshold, the lightmap list
 * and the recording. Tests mostly add records under a shared key, call Render(true) to skip the
 * camera check and read Graphics::Recording, with BeginFrame starting a new recording between
 * renders. Instancing support must be set before a RenderSystem is built, since the constructor
 * reads it once.
 */
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include "engine/render/RenderDefine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/render/Camera.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Texture2D.h"

namespace {

using namespace ElvoraEngine;
using Platform::Graphics;

class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::SystemInfo::SetSupportsInstancing(true);
        // Threshold 0 makes every non-empty batch draw instanced, so a test that wants plain draws
        // raises it.
        RenderDefine::SetInstancedCombine(0);
        Platform::LightmapSettings::SetLightmaps({});
        Graphics::BeginFrame();
    }
    void TearDown() override {
        Platform::SystemInfo::SetSupportsInstancing(true);
        RenderDefine::SetInstancedCombine(0);
        Graphics::BeginFrame();
    }

    // `n` single records at x = 0, 1, 2, ...
    static std::vector<std::unique_ptr<RenderData_Single>> Records(int n, std::int32_t lightmap = -1) {
        std::vector<std::unique_ptr<RenderData_Single>> records;
        for (int i = 0; i < n; ++i) {
            auto r = std::make_unique<RenderData_Single>();
            r->m_Matrix = Platform::Matrix4x4::Translate({static_cast<float>(i), 0, 0});
            r->m_LightmapIndex = lightmap;
            // The z offset carries the record's number, so a test can tell which slot a value came
            // from.
            r->m_LightmapScaleOffset = {0.5f, 0.5f, static_cast<float>(i), 0};
            records.push_back(std::move(r));
        }
        return records;
    }
    template <class Records> void AddAll(RenderSystem& system, Records& records) {
        for (auto& r : records)
            ASSERT_TRUE(system.AddRenderer(key, *r));
    }
    static std::vector<int> Counts(RenderSystem& system) {
        std::vector<int> counts;
        for (const auto& batch : system.GetRenderBatchList())
            counts.push_back(batch->GetInstanceCount());
        return counts;
    }

    Platform::Engine engine;
    // A fresh mesh and material per test, so keywords that one test's draws set on the material do
    // not reach the next.
    RendererKey key{std::make_shared<Platform::Mesh>(), std::make_shared<Platform::Material>()};
};

TEST_F(RenderSystemTest, SameKeyRecordsFillBatchesOf1023AndAFreedSlotIsReusedFirst) {
    // Built before the records and so destroyed after them; its destructor must not touch a
    // record, which is why it calls Clear(false).
    RenderSystem system;
    auto records = Records(1025);
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE(system.AddRenderer(key, *records[static_cast<std::size_t>(i)]));
    EXPECT_EQ((std::vector<int>{1023, 1}), Counts(system));
    EXPECT_FALSE(system.AddRenderer(key, *records[0])); // already in a batch

    // Removing slot 5 moves the last record (slot 1022) into it.
    RenderData& moved = *records[1022];
    ASSERT_TRUE(system.RemoveRenderer(*records[5]));
    EXPECT_EQ(-1, records[5]->Index());
    EXPECT_EQ(nullptr, records[5]->GetRenderBatch());
    EXPECT_EQ(5, moved.Index());
    RenderBatch& first = system.GetRenderBatchList()[0];
    EXPECT_EQ(&moved, first.RecordList()->items[5]);
    EXPECT_EQ(moved.m_Matrix, first.GetInstancedData()->m_Matrix[5]);
    EXPECT_FALSE(system.RemoveRenderer(*records[5]));

    // Record 1024 has the same key as both batches; the search starts with the older one, now at
    // 1022, before the second, which holds 1.
    ASSERT_TRUE(system.AddRenderer(key, *records[1024])); // the first batch has room again
    EXPECT_EQ(&first, records[1024]->GetRenderBatch());
    EXPECT_EQ((std::vector<int>{1023, 1}), Counts(system));

    // Record 1023 is the only one in the second batch, as records 0 to 1022 filled the first.
    ASSERT_TRUE(system.RemoveRenderer(*records[1023])); // the second batch empties and leaves the list
    EXPECT_EQ((std::vector<int>{1023}), Counts(system));

    system.Render(true);
    const auto& drawn = Graphics::Recording();
    ASSERT_EQ(1u, drawn.instanced.size());
    EXPECT_EQ(1023, drawn.instanced[0].count);
    // GetBatches is not the number of recorded calls: one instanced call of 1023 counts as 3,
    // while 500 instances count as 1 in a later test.
    EXPECT_EQ(first.GetBatches(), 3);
}

TEST_F(RenderSystemTest, RecordsDifferingInOneKeyFieldNeverShareABatch) {
    RenderSystem system;
    auto records = Records(5);
    ASSERT_TRUE(system.AddRenderer(key, *records[0]));
    // The lightmap index belongs to the record, not to RendererKey, and must be set before adding,
    // when the batch key is formed.
    records[1]->m_LightmapIndex = 0;
    ASSERT_TRUE(system.AddRenderer(key, *records[1]));
    RendererKey noShadows = key;
    noShadows.bReceiveShadows = false;
    ASSERT_TRUE(system.AddRenderer(noShadows, *records[2]));
    RendererKey noProbes = key;
    noProbes.kLightProbe = Platform::LightProbeUsage::Off;
    ASSERT_TRUE(system.AddRenderer(noProbes, *records[3]));
    RenderData_LOD lod;
    ASSERT_TRUE(system.AddRenderer(key, lod));
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1}), Counts(system));
    // Record 4 matches record 0 in every key field, so the first batch grows to 2 and no sixth
    // batch appears.
    ASSERT_TRUE(system.AddRenderer(key, *records[4]));
    EXPECT_EQ((std::vector<int>{2, 1, 1, 1, 1}), Counts(system));
}

TEST_F(RenderSystemTest, WithoutInstancingBatchesStopAt128AndDrawOneInstanceAtATime) {
    // Must come before the system is built: the constructor reads it and raises the threshold to
    // 128.
    Platform::SystemInfo::SetSupportsInstancing(false);
    RenderSystem system;
    EXPECT_EQ(128, RenderDefine::InstancedCombine());
    auto records = Records(129);
    AddAll(system, records);
    EXPECT_EQ((std::vector<int>{128, 1}), Counts(system));
    system.Render(true);
    EXPECT_TRUE(Graphics::Recording().instanced.empty());
    ASSERT_EQ(129u, Graphics::Recording().plain.size());
    // Last batch first; each plain draw has its slot's matrix and a non-instancing brother of the material.
    EXPECT_EQ(records[128]->m_Matrix, Graphics::Recording().plain[0].matrix);
    EXPECT_EQ(records[0]->m_Matrix, Graphics::Recording().plain[1].matrix);
    auto brother = Graphics::Recording().plain[1].material;
    EXPECT_NE(key.pMaterial, brother);
    EXPECT_FALSE(brother->GetEnableInstancing());
    // The plain path must leave the caller's material as it was, since other batches may still
    // draw it instanced.
    EXPECT_TRUE(key.pMaterial->GetEnableInstancing());
    EXPECT_EQ(128, system.GetRenderBatchList()[0].GetBatches());
}

TEST_F(RenderSystemTest, InstancedCombineDrawsSmallBatchesPlainlyAndLargerOnesInstanced) {
    RenderSystem system;
    RenderDefine::SetInstancedCombine(10);
    // Ten records at threshold 10 are still drawn plainly; it takes an eleventh to exceed it.
    auto records = Records(10);
    AddAll(system, records);
    system.Render(true);
    EXPECT_EQ(10u, Graphics::Recording().plain.size());
    EXPECT_EQ(10, system.GetRenderBatchList()[0].UnInstancingMaterials()->Length());

    Graphics::BeginFrame();
    RenderData_Single eleventh;
    // The batch switches path at its next draw, with no need to rebuild it.
    ASSERT_TRUE(system.AddRenderer(key, eleventh));
    system.Render(true);
    EXPECT_TRUE(Graphics::Recording().plain.empty());
    ASSERT_EQ(1u, Graphics::Recording().instanced.size());
    EXPECT_EQ(11, Graphics::Recording().instanced[0].count);
    EXPECT_EQ(1, system.GetRenderBatchList()[0].GetBatches());

    RenderDefine::SetInstancedCombine(0);
    auto many = Records(500);
    RenderSystem other;
    AddAll(other, many);
    EXPECT_EQ(1, other.GetRenderBatchList()[0].GetBatches());
}

TEST_F(RenderSystemTest, LightmapValuesReachThePropertyBlockOrTheSlotMaterials) {
    auto color = std::make_shared<Platform::Texture2D>(2, 2);
    auto mask = std::make_shared<Platform::Texture2D>(2, 2);
    // Entry 0 has a colour map and a shadow mask but nothing in its middle field, so one of the
    // three textures checked below is expected to be null.
    Platform::LightmapSettings::SetLightmaps({{color, nullptr, mask}});
    RenderSystem system;
    auto records = Records(3, 0);
    AddAll(system, records);
    system.Render(true);
    ASSERT_EQ(1u, Graphics::Recording().instanced.size());
    const auto& draw = Graphics::Recording().instanced[0];
    ASSERT_TRUE(draw.properties);
    EXPECT_EQ(color, draw.properties->GetTexture(RenderDefine::LightmapId));
    EXPECT_EQ(mask, draw.properties->GetTexture(RenderDefine::ShadowMaskId));
    EXPECT_EQ(nullptr, draw.properties->GetTexture(RenderDefine::LightmapIndId));
    const auto& st = draw.properties->GetVectorArray(RenderDefine::LightmapSTId);
    ASSERT_EQ(3u, st.size());
    EXPECT_EQ(2.0f, st[2].z);
    // The instanced path switches keywords on the shared material itself, unlike the plain path
    // below.
    EXPECT_TRUE(key.pMaterial->IsKeywordEnabled("LIGHTMAP_ON"));
    EXPECT_TRUE(key.pMaterial->IsKeywordEnabled("SHADOWS_SHADOWMASK"));
    EXPECT_FALSE(key.pMaterial->IsKeywordEnabled("DIRLIGHTMAP_COMBINED"));

    // The plain path: the same values on the slot's material.
    RenderDefine::SetInstancedCombine(8);
    // A new material is needed because the first one already has LIGHTMAP_ON from the instanced
    // draw, which would spoil the last check.
    RendererKey plainKey{key.pMesh, std::make_shared<Platform::Material>()};
    RenderData_Single one;
    one.m_LightmapIndex = 0;
    one.m_LightmapScaleOffset = {1, 2, 3, 4};
    RenderSystem plain;
    ASSERT_TRUE(plain.AddRenderer(plainKey, one));
    Graphics::BeginFrame();
    plain.Render(true);
    ASSERT_EQ(1u, Graphics::Recording().plain.size());
    auto material = Graphics::Recording().plain[0].material;
    EXPECT_TRUE(material->IsKeywordEnabled("LIGHTMAP_ON"));
    EXPECT_EQ(color, material->GetTexture("_Lightmap"));
    EXPECT_EQ((Platform::Vector4{1, 2, 3, 4}), material->GetVector("_LightmapST"));
    EXPECT_FALSE(plainKey.pMaterial->IsKeywordEnabled("LIGHTMAP_ON"));
}

TEST_F(RenderSystemTest, AFadingLodInstanceBorrowsAVarietyMaterialUntilItsFadeEnds) {
    RenderDefine::SetInstancedCombine(4);
    RenderSystem system;
    RenderData_LOD steady, fading;
    // Direction 1, start time 2.5 and time scale 0.5; the steady record keeps all four values at
    // 0.
    fading.m_FadeParam = {1, 0, 2.5f, 0.5f};
    ASSERT_TRUE(system.AddRenderer(key, steady));
    ASSERT_TRUE(system.AddRenderer(key, fading));
    system.Render(true);
    ASSERT_EQ(2u, Graphics::Recording().plain.size());
    auto steadyMaterial = Graphics::Recording().plain[0].material;
    auto fadingMaterial = Graphics::Recording().plain[1].material;
    EXPECT_NE(steadyMaterial, fadingMaterial);
    EXPECT_EQ(fading.m_FadeParam, fadingMaterial->GetVector("_FadeTime"));
    EXPECT_EQ(0u, system.Pairs().SpareVarietyCount(key.pMaterial));

    fading.m_FadeParam = {};
    // Changing the record is not enough: SetDirty has the batch refresh the record's slot, where
    // the next draw picks the value up.
    system.SetDirty(fading);
    Graphics::BeginFrame();
    system.Render(true);
    EXPECT_EQ(1u, system.Pairs().SpareVarietyCount(key.pMaterial)); // given back
    // With the fade over, slot 1 draws with the same material as slot 0.
    EXPECT_EQ(steadyMaterial, Graphics::Recording().plain[1].material);
}

TEST_F(RenderSystemTest, RenderDrawsNothingWithoutAValidViewerCamera) {
    RenderSystem system;
    RenderData_Single record;
    ASSERT_TRUE(system.AddRenderer(key, record));
    // No camera exists yet, so false must draw nothing while true skips the check.
    system.Render(false);
    EXPECT_TRUE(Graphics::Recording().instanced.empty());
    system.Render(true);
    EXPECT_EQ(1u, Graphics::Recording().instanced.size());

    auto object = Platform::SceneObject::Create("Main Camera");
    object->SetTag(Platform::Camera::kMainCameraTag);
    auto camera = object->AddComponent<Platform::Camera>();
    Graphics::BeginFrame();
    system.Render(false);
    EXPECT_EQ(1u, Graphics::Recording().instanced.size());
    camera->SetEnabled(false);
    Graphics::BeginFrame();
    system.Render(false);
    EXPECT_TRUE(Graphics::Recording().instanced.empty());
}

TEST_F(RenderSystemTest, ClearingAnotherSystemLeavesThisSystemsBrotherMaterialsAlive) {
    RenderDefine::SetInstancedCombine(8);
    // Both systems get the same key, but each has its own MaterialPair and so its own brother of
    // the material.
    RenderSystem shared, shadow;
    RenderData_Single visible, caster;
    ASSERT_TRUE(shared.AddRenderer(key, visible));
    ASSERT_TRUE(shadow.AddRenderer(key, caster));
    shared.Render(true);
    shadow.Render(true);
    ASSERT_EQ(2u, Graphics::Recording().plain.size());
    auto sharedBrother = Graphics::Recording().plain[0].material;
    auto shadowBrother = Graphics::Recording().plain[1].material;

    shadow.Clear(); // as the shadow pass does after every draw
    EXPECT_TRUE(shadowBrother->IsDestroyed());
    // Clear also detaches the records, so the caster can be added again for a later pass.
    EXPECT_EQ(-1, caster.Index());
    Graphics::BeginFrame();
    shared.Render(true);
    ASSERT_EQ(1u, Graphics::Recording().plain.size());
    EXPECT_EQ(sharedBrother, Graphics::Recording().plain[0].material);
    EXPECT_FALSE(sharedBrother->IsDestroyed());

    // The static Clear reaches the caches of both systems, unlike ClearBrothers, which handles
    // one.
    MaterialPair::Clear(); // engine shutdown: every cache
    EXPECT_TRUE(sharedBrother->IsDestroyed());
    EXPECT_EQ(0u, shared.Pairs().BrotherCount());
}

TEST(RenderBatch, RefusesA1024thInstanceAndUnknownKindsGetNoArrays) {
    // No system is involved here, so the test must set the type before Init, as AddRenderer does.
    RenderBatch batch;
    batch.m_Type = RenderBatch::SingleType;
    batch.Init();
    std::vector<RenderData_Single> records(1024);
    for (int i = 0; i < 1023; ++i)
        batch.AddInstanceData(records[static_cast<std::size_t>(i)]);
    try {
        batch.AddInstanceData(records[1023]);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(RenderBatch::kMoreThan1023, e.what());
    }
    EXPECT_STREQ("RenderBatch.AddInstanceData More than 1023!", RenderBatch::kMoreThan1023);
    EXPECT_EQ(-1, records[1023].Index());
    batch.Clear(true);
    // Clear(true) resets the records' slots, which Clear(false) must not do.
    EXPECT_EQ(-1, records[0].Index());

    // The capture has to exist before Init, which reports the unknown kind by logging and not by
    // throwing.
    Platform::LogCapture log;
    RenderBatch unknown;
    unknown.Init();
    EXPECT_EQ(nullptr, unknown.GetInstancedData());
    unknown.Clear(false);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Failed to get instancedData. need override the method."));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Failed to recycle instancedData. need override the method."));
}

} // namespace
