/*
 * Checks how the render system groups records into batches and how those batches are drawn, by
 * reading back the draws that Graphics records. Registration writes the batch and slot into each
 * record, so most assertions follow m_RenderBatch and m_Index from there. Drawing tests then call
 * Render and look at the instanced or plain list, with BeginFrame between renders whose draws must
 * not mix. The system, the instancing threshold and the material copies are shared by the whole
 * process, so the fixture starts and ends each test with a reset.
 */
#include "foliage/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foliage/render/IndirectBatch.h"
#include "foliage/render/InstancedData.h"
#include "foliage/render/RenderBatch.h"
#include "foliage/render/RenderData.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {
namespace {

using Platform::Graphics;
using Platform::LightProbeUsage;
using Platform::ShadowCastingMode;

// Members are destroyed in reverse order, so owned, declared first, goes last and the records
// outlast the rest. The reference to the system is bound before SetUp runs, so the singleton must
// stay the same object across FreshProcess.
class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests change InstancedThreshold and leave it changed, while others count on its
        // default of 3, so the reset has to come before anything else in a test.
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        Graphics::BeginFrame();
    }
    void TearDown() override {
        // Batches hold plain pointers to the records, so the system lets go of them while the
        // records and the engine still exist.
        system.Clear();
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    // Fixes every key argument except the layer. Two records of the same type and lightmap index
    // therefore share a batch exactly when their layers match, as long as that batch has room.
    bool Add(RenderData& record, std::int32_t layer = 0) {
        return system.AddRenderer(mesh, material, record, layer, 0, ShadowCastingMode::On, true,
                                  LightProbeUsage::BlendProbes);
    }
    // Records live as long as the fixture, so the system's clear after a failed test never meets a dead one.
    template <class T> T& Make() { return Many<T>(1)[0]; }
    // The vector is sized once and must not grow afterwards, because batches keep the addresses of
    // its elements. Holding it through shared_ptr<void> lets one list own vectors of different
    // record types and still destroy each one correctly.
    template <class T> std::vector<T>& Many(std::size_t n) {
        auto records = std::make_shared<std::vector<T>>(n);
        owned.push_back(records);
        return *records;
    }
    // Render(false) draws only once this tagged camera exists; Render(true) draws without it,
    // which is why some tests never call this.
    void MakeViewer() {
        auto viewer = Platform::SceneObject::Create("viewer");
        viewer->SetTag(Platform::Camera::kMainCameraTag);
        viewer->AddComponent<Platform::Camera>();
    }

    std::vector<std::shared_ptr<void>> owned;
    std::unique_ptr<Platform::Engine> engine;
    RenderSystem& system = RenderSystem::Instance();
    std::shared_ptr<Platform::Mesh> mesh = std::make_shared<Platform::Mesh>();
    std::shared_ptr<Platform::Material> material = std::make_shared<Platform::Material>("Tree", "Bark");
};

// One way to make a key differ. The callback gets every key argument by reference and changes a
// single one; the name identifies the case in a failure message.
struct KeyCase {
    const char* name;
    std::function<void(std::shared_ptr<Platform::Mesh>&, std::shared_ptr<Platform::Material>&, RenderData&,
                       std::int32_t&, std::uint8_t&, ShadowCastingMode&, bool&, LightProbeUsage&)>
        change;
};

// Each case starts from the arguments of the base record and changes one of them. The changed
// record must get a batch of its own, which shows as a different pointer and slot 0.
TEST_F(RenderSystemTest, RecordsDifferingInAnyKeyFieldNeverShareABatch) {
    const std::vector<KeyCase> cases{
        {"mesh",
         [](auto& m, auto&, auto&, auto&, auto&, auto&, auto&, auto&) { m = std::make_shared<Platform::Mesh>(); }},
        {"material",
         [](auto&, auto& t, auto&, auto&, auto&, auto&, auto&, auto&) { t = std::make_shared<Platform::Material>(); }},
        {"lightmap index", [](auto&, auto&, auto& r, auto&, auto&, auto&, auto&, auto&) { r.m_LightmapIndex = 2; }},
        {"layer", [](auto&, auto&, auto&, auto& l, auto&, auto&, auto&, auto&) { l = 9; }},
        {"sub-mesh", [](auto&, auto&, auto&, auto&, auto& s, auto&, auto&, auto&) { s = 1; }},
        {"casting", [](auto&, auto&, auto&, auto&, auto&, auto& c, auto&, auto&) { c = ShadowCastingMode::Off; }},
        {"receiving", [](auto&, auto&, auto&, auto&, auto&, auto&, auto& r, auto&) { r = false; }},
        {"probes", [](auto&, auto&, auto&, auto&, auto&, auto&, auto&, auto& p) { p = LightProbeUsage::Off; }},
    };
    auto& base = Make<RenderData_Single>();
    ASSERT_TRUE(Add(base));
    for (const KeyCase& c : cases) {
        auto& record = Make<RenderData_Single>();
        // These are copies of the shared pointers, so a case that swaps the mesh or material
        // leaves the fixture's own in place for the next case.
        auto m = mesh;
        auto t = material;
        std::int32_t layer = 0;
        std::uint8_t sub = 0;
        auto casting = ShadowCastingMode::On;
        bool receive = true;
        auto probes = LightProbeUsage::BlendProbes;
        c.change(m, t, record, layer, sub, casting, receive, probes);
        ASSERT_TRUE(system.AddRenderer(m, t, record, layer, sub, casting, receive, probes)) << c.name;
        EXPECT_NE(base.m_RenderBatch, record.m_RenderBatch) << c.name;
        EXPECT_EQ(0, record.m_Index) << c.name;
        // Removing the only record drops its batch. Without this, the eight case batches would
        // still be counted at the end, giving 10 instead of 2.
        system.RemoveRenderer(record);
    }
    // The record's type is part of the key too: all arguments equal those of the base, yet a LOD
    // record may not join a batch of single records.
    auto& otherKind = Make<RenderData_LOD>();
    ASSERT_TRUE(Add(otherKind));
    EXPECT_NE(base.m_RenderBatch, otherKind.m_RenderBatch);
    auto& same = Make<RenderData_Single>();
    ASSERT_TRUE(Add(same));
    EXPECT_EQ(base.m_RenderBatch, same.m_RenderBatch);
    EXPECT_EQ(1, same.m_Index);
    EXPECT_EQ(2u, system.BatchCount());
}

// An entity's render asset gives every key field its own setting (none taken from another).
TEST_F(RenderSystemTest, AnAssetRegistersTheRecordUnderEachOfItsSettings) {
    // The sub-mesh (2) and the layer (7) differ from each other and from the 0 used by Add, so
    // swapping or dropping either would show in the key.
    const RenderAsset asset{mesh, material, 2, ShadowCastingMode::TwoSided, LightProbeUsage::Off, false, 7};
    auto& record = Make<RenderData_LOD>();
    ASSERT_TRUE(system.AddRenderer(asset, record));
    ASSERT_NE(nullptr, record.m_RenderBatch);
    const BatchKey key = record.m_RenderBatch->Key();
    EXPECT_EQ(RenderDataType::RenderData_LOD, key.m_Type);
    EXPECT_EQ(mesh, key.m_Mesh);
    EXPECT_EQ(material, key.m_Material);
    EXPECT_EQ(2, key.m_SubMeshIndex);
    EXPECT_EQ(ShadowCastingMode::TwoSided, key.m_CastingMode);
    EXPECT_EQ(LightProbeUsage::Off, key.m_LightProbe);
    EXPECT_FALSE(key.m_ReceiveShadows);
    EXPECT_EQ(7, key.m_InstancedLayer);
    EXPECT_FALSE(system.AddRenderer(asset, record)) << "registered twice";
    EXPECT_EQ(1u, system.BatchCount());
}

// A batch holds at most 1023 instances, in slots 0 to 1022. Record 1023 has the same key but finds
// no room, so it opens a second batch at slot 0.
TEST_F(RenderSystemTest, The1024thRecordOpensASecondBatchAndAFullBatchRefusesMore) {
    auto& records = Many<RenderData_Single>(1024);
    for (auto& r : records)
        ASSERT_TRUE(Add(r));
    EXPECT_EQ(2u, system.BatchCount());
    auto* full = static_cast<RenderBatch*>(records[0].m_RenderBatch);
    EXPECT_EQ(1023, full->GetInstanceCount());
    EXPECT_TRUE(full->FullUtilization());
    EXPECT_NE(full, records[1023].m_RenderBatch);
    EXPECT_EQ(0, records[1023].m_Index);

    // Calling the batch directly skips the system's search for one with room, which is the way to
    // reach the limit itself. The refusal must leave both the count and the record's index of -1
    // untouched.
    auto& extra = Make<RenderData_Single>();
    try {
        full->AddInstanceData(extra);
        ADD_FAILURE() << "a 1024th instance was taken";
    } catch (const std::length_error& e) {
        EXPECT_STREQ("RenderBatch.AddInstanceData More than 1023!", e.what());
    }
    EXPECT_EQ(1023, full->GetInstanceCount());
    EXPECT_EQ(-1, extra.m_Index);

    // A slot freed in the full batch: the first batch of the key that is not full takes the next record.
    ASSERT_TRUE(system.RemoveRenderer(records[5]));
    // Removing slot 5 moves the last record, from slot 1022, into the gap and leaves 1022
    // instances. The new record therefore lands in slot 1022, not in slot 5.
    ASSERT_TRUE(Add(extra));
    EXPECT_EQ(full, extra.m_RenderBatch);
    EXPECT_EQ(1022, extra.m_Index);
    auto& next = Make<RenderData_Single>();
    // The first batch is full again, so this record goes on to the second one, which is still
    // open.
    ASSERT_TRUE(Add(next));
    EXPECT_EQ(records[1023].m_RenderBatch, next.m_RenderBatch);
}

TEST_F(RenderSystemTest, RemovalSwapsTheLastRecordInAndAnEmptiedBatchIsDropped) {
    auto& records = Many<RenderData_Single>(4);
    for (int i = 0; i < 4; ++i) {
        // The x translation equals the record's number, so a matrix found in a draw tells which
        // record it came from.
        records[static_cast<std::size_t>(i)].m_Matrix = Platform::Matrix4x4::Translate({float(i), 0, 0});
        ASSERT_TRUE(Add(records[static_cast<std::size_t>(i)]));
    }
    EXPECT_FALSE(Add(records[0])); // registered twice: refused, nothing changes
    auto* batch = static_cast<RenderBatch*>(records[0].m_RenderBatch);
    EXPECT_EQ(4, batch->GetInstanceCount());

    ASSERT_TRUE(system.RemoveRenderer(records[1]));
    EXPECT_EQ(1, records[3].m_Index); // the last one took the hole
    EXPECT_EQ(&records[3], batch->RecordList()->items[1]);
    EXPECT_EQ(-1, records[1].m_Index);
    EXPECT_EQ(nullptr, records[1].m_RenderBatch);
    EXPECT_FALSE(system.RemoveRenderer(records[1])); // not registered
    EXPECT_EQ(3, batch->GetInstanceCount());

    GlobalDefine::InstancedThreshold = 0; // instanced: the matrices follow the slots
    system.Render(true);
    ASSERT_EQ(1u, Graphics::Recording().instanced.size());
    const auto* matrices = Graphics::Recording().MatricesOf(Graphics::Recording().instanced[0]);
    // Slot 1 held x = 1 before the removal. Finding x = 3 proves that the matrix array was updated
    // together with the record list.
    EXPECT_EQ(Platform::Matrix4x4::Translate({3, 0, 0}), matrices[1]);

    // The slots now hold records 0, 3, 2. Each removal moves the last record into the gap again,
    // so this works only if the stored indices were kept right after every swap.
    for (int i : {0, 2, 3})
        ASSERT_TRUE(system.RemoveRenderer(records[static_cast<std::size_t>(i)]));
    EXPECT_EQ(0u, system.BatchCount());
}

TEST_F(RenderSystemTest, NewestBatchesDrawFirstOnlyEnabledAndOnlyWithAValidCamera) {
    GlobalDefine::InstancedThreshold = 0;
    auto& older = Make<RenderData_Single>();
    auto& newer = Make<RenderData_Single>();
    auto& hidden = Make<RenderData_Single>();
    // The layers put the three records into separate batches and also label the recorded draws, so
    // the order can be read from the layer numbers.
    ASSERT_TRUE(Add(older, 1));
    ASSERT_TRUE(Add(newer, 2));
    ASSERT_TRUE(Add(hidden, 3));
    static_cast<RenderBatch*>(hidden.m_RenderBatch)->m_Enable = false;
    // This call records nothing, so the next Render can be checked without a BeginFrame in
    // between.
    system.Render(false); // no game camera
    EXPECT_TRUE(Graphics::Recording().instanced.empty());
    MakeViewer();
    system.Render(false);
    ASSERT_EQ(2u, Graphics::Recording().instanced.size());
    EXPECT_EQ(2, Graphics::Recording().instanced[0].layer);
    EXPECT_EQ(1, Graphics::Recording().instanced[1].layer);
    EXPECT_EQ(nullptr, Graphics::Recording().instanced[0].camera); // every camera
}

// Uses the default threshold of 3: a count of 3 is not above it and gives three plain draws, while
// a fourth record gives one instanced draw with a count of 4.
TEST_F(RenderSystemTest, AtTheThresholdInstancesDrawOneByOneWithTheBrotherCopyAboveItInstanced) {
    MakeViewer();
    auto& records = Many<RenderData_Single>(4);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Add(records[static_cast<std::size_t>(i)]));
    system.Render(false);
    const auto& plain = Graphics::Recording().plain;
    ASSERT_EQ(3u, plain.size());
    EXPECT_TRUE(Graphics::Recording().instanced.empty());
    // Plain draws use a copy with instancing switched off. The original keeps its flag on, since
    // the instanced path draws with it as soon as the count rises.
    EXPECT_NE(material, plain[0].material);
    EXPECT_EQ(plain[0].material, plain[2].material); // one brother copy shared
    EXPECT_FALSE(plain[0].material->GetEnableInstancing());
    EXPECT_TRUE(material->GetEnableInstancing());
    EXPECT_EQ(1u, MaterialPair::BrotherCount());

    Graphics::BeginFrame();
    ASSERT_TRUE(Add(records[3]));
    system.Render(false);
    EXPECT_TRUE(Graphics::Recording().plain.empty());
    ASSERT_EQ(1u, Graphics::Recording().instanced.size());
    EXPECT_EQ(4, Graphics::Recording().instanced[0].count);
    EXPECT_EQ(material, Graphics::Recording().instanced[0].material);

    // A destroyed brother is made again at the next plain apply.
    system.RemoveRenderer(records[3]);
    Graphics::BeginFrame();
    // With three records left the batch draws plain again and needs the brother that is destroyed
    // here, so keeping the old pointer would put a destroyed material into the draw.
    MaterialPair::Clear();
    system.Render(false);
    ASSERT_EQ(3u, Graphics::Recording().plain.size());
    EXPECT_FALSE(Graphics::Recording().plain[0].material->IsDestroyed());
}

TEST_F(RenderSystemTest, LightmapValuesOnlyForAnIndexTheSceneHas) {
    MakeViewer();
    auto color = std::make_shared<Platform::Object>("color");
    // The scene has one lightmap, with only its colour texture set. Index 0 is thus the last valid
    // one.
    Platform::LightmapSettings::SetLightmaps({{color, nullptr, nullptr}});
    GlobalDefine::InstancedThreshold = 0;
    auto& lit = Make<RenderData_Single>();
    auto& beyond = Make<RenderData_Single>();
    lit.m_LightmapIndex = 0;
    lit.m_LightmapScaleOffset = {0.5f, 0.5f, 0.25f, 0};
    beyond.m_LightmapIndex = 1; // past the scene's lightmaps: no lightmap
    // Keywords are set on the material itself, so the two records need different materials; on a
    // shared one the lit record's keywords would hide what the other did.
    auto other = std::make_shared<Platform::Material>("Tree", "Leaf");
    ASSERT_TRUE(Add(lit));
    ASSERT_TRUE(
        system.AddRenderer(mesh, other, beyond, 0, 0, ShadowCastingMode::On, true, LightProbeUsage::BlendProbes));
    system.Render(false);
    EXPECT_TRUE(material->IsKeywordEnabled("LIGHTMAP_ON"));
    EXPECT_TRUE(material->IsKeywordEnabled("SHADOWS_SHADOWMASK"));
    EXPECT_FALSE(material->IsKeywordEnabled("DIRLIGHTMAP_COMBINED"));
    EXPECT_FALSE(other->IsKeywordEnabled("LIGHTMAP_ON"));
    const auto& draws = Graphics::Recording().instanced;
    ASSERT_EQ(2u, draws.size());
    // Picks the draw by material, so the check does not depend on the order in which the two
    // batches are drawn.
    const auto& litDraw = draws[0].material == material ? draws[0] : draws[1];
    EXPECT_EQ(color, litDraw.properties->GetTexture(GlobalDefine::_Lightmap));
    // The array has one entry per instance, and 0.25 is the z part of the scale and offset given
    // to the lit record.
    ASSERT_EQ(1u, litDraw.properties->GetVectorArray(GlobalDefine::_LightmapST).size());
    EXPECT_EQ(0.25f, litDraw.properties->GetVectorArray(GlobalDefine::_LightmapST)[0].z);
    Platform::LightmapSettings::SetLightmaps({});
}

// Both records share a batch of two, below the threshold, so they are drawn plain. The one with
// fade values gets a separate material copy, while the other uses the common brother.
TEST_F(RenderSystemTest, AFadingLodInstanceGetsACopyOfItsOwnGivenBackAtTheNextApply) {
    MakeViewer();
    auto& still = Make<RenderData_LOD>();
    auto& fading = Make<RenderData_LOD>();
    fading.m_FadeParam = {1, 0, 0.5f, 0.35f};
    ASSERT_TRUE(Add(still));
    ASSERT_TRUE(Add(fading));
    system.Render(false);
    const auto& plain = Graphics::Recording().plain;
    ASSERT_EQ(2u, plain.size());
    EXPECT_NE(plain[0].material, plain[1].material);
    ASSERT_TRUE(plain[1].properties);
    EXPECT_EQ(0.5f, plain[1].properties->GetVectorArray(GlobalDefine::_FadeTime)[0].z); // its own fade values
    // Kept for comparison, because the plain list is filled anew in the next frame.
    const auto lent = plain[1].material;

    fading.m_FadeParam = {};
    // Marks the batch so that the next Render applies the changed record. That apply takes the
    // lent copy back, and both instances use the brother again.
    system.SetDirty(fading);
    Graphics::BeginFrame();
    system.Render(false);
    // The spare count has to be read before GetVarietyMaterialPool is called below, since that
    // call hands the spare copy out.
    EXPECT_EQ(1u, MaterialPair::SpareVarietyCount(material)); // given back
    EXPECT_EQ(Graphics::Recording().plain[0].material, Graphics::Recording().plain[1].material);
    EXPECT_EQ(lent, MaterialPair::GetVarietyMaterialPool(material)); // and lent again first
}

TEST_F(RenderSystemTest, SwitchesReachOnlyTheirOwnGroupOfBatches) {
    auto& tree = Make<RenderData_Single>();
    auto& grass = Make<RenderDataIndirect>();
    auto& combined = Make<RenderDataCombineMesh>();
    // These two kinds are registered without further arguments, so the mesh and material must be
    // in the record before AddRenderer.
    grass.m_Mesh = combined.m_Mesh = mesh;
    grass.m_Material = combined.m_Material = material;
    ASSERT_TRUE(Add(tree));
    ASSERT_TRUE(system.AddRenderer(grass));
    ASSERT_TRUE(system.AddRenderer(combined));
    // Index 0 belongs to the entity group, switched by SetTree_Enable; indices 1 and 2 belong to
    // the grass group, switched by SetFoliage_Enable.
    BatchBase* batches[] = {tree.m_RenderBatch, grass.m_RenderBatch, combined.m_RenderBatch};
    EXPECT_NE(nullptr, dynamic_cast<IndirectBatch*>(batches[1]));

    GlobalDebug::SetTree_Enable(false);
    EXPECT_FALSE(batches[0]->m_Enable);
    EXPECT_TRUE(batches[1]->m_Enable);
    EXPECT_TRUE(batches[2]->m_Enable);
    GlobalDebug::SetFoliage_Enable(false);
    EXPECT_FALSE(batches[1]->m_Enable);
    EXPECT_FALSE(batches[2]->m_Enable);
    GlobalDebug::SetTree_Enable(true);
    EXPECT_TRUE(batches[0]->m_Enable);
    EXPECT_FALSE(batches[1]->m_Enable);

    // The flags are cleared by hand so that a true value below can only come from
    // SetInstancedCombine.
    for (BatchBase* b : batches)
        b->m_IsDirty = false;
    GlobalDefine::SetInstancedCombine(128);
    EXPECT_TRUE(batches[0]->m_IsDirty);
    EXPECT_FALSE(batches[1]->m_IsDirty);
    EXPECT_FALSE(batches[2]->m_IsDirty);
}

// The worker registers and removes while the main thread draws and flips switches: every walk of the batch list
// holds the system's lock. Run under ThreadSanitizer too.
TEST_F(RenderSystemTest, RegistrationFromAnotherThreadWhileSwitchesWalkTheBatches) {
    std::atomic<bool> done{false};
    std::vector<std::shared_ptr<Platform::Mesh>> meshes;
    for (int i = 0; i < 8; ++i)
        meshes.push_back(std::make_shared<Platform::Mesh>());
    std::thread worker([&] {
        // The records die with the worker's function, so every round must remove all 64 before it
        // ends. Spread over 8 meshes they form 8 batches of 8, which are created and dropped again
        // in each round.
        std::vector<RenderData_Single> records(64);
        for (int round = 0; round < 200; ++round) {
            for (std::size_t i = 0; i < records.size(); ++i)
                system.AddRenderer(meshes[i % meshes.size()], material, records[i], 0, 0, ShadowCastingMode::On, true,
                                   LightProbeUsage::BlendProbes);
            for (auto& r : records)
                system.RemoveRenderer(r);
        }
        done = true;
    });
    bool on = false;
    while (!done) {
        GlobalDebug::SetTree_Enable(on = !on);
        // Passing true makes the batches draw although this test has no camera, so the main thread
        // really walks them.
        system.Render(true);
        // Discards the recorded draws, which would otherwise pile up for as long as the worker
        // runs.
        Graphics::BeginFrame();
    }
    // The join comes before the count and before the captured locals go out of scope. The last
    // round removed every record, so no batch may remain.
    worker.join();
    EXPECT_EQ(0u, system.BatchCount());
}

} // namespace
} // namespace Foliage
