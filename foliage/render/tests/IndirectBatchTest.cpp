/*
 * Checks the indirect grass path from registration to the recorded draw. Most tests fill records
 * with tagged texels, register them with the shared RenderSystem, render, and then compare the
 * draw arguments, the packed texture and the pool counts. The fixture resets the engine and the
 * pools around each of its tests, since the system and the pools are shared and the spare counts
 * are compared exactly. The size test needs no fixture, and the last test calls the graphics layer
 * directly.
 */
#include "foliage/render/IndirectBatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {
namespace {

using Platform::Graphics;

// A texel whose four words are (record, index, 0xFFC00001, 7): the third is a NaN pattern that must survive.
Platform::Color Texel(std::uint32_t record, std::uint32_t index) {
    const std::uint32_t words[4] = {record, index, 0xFFC00001u, 7};
    Platform::Color c;
    // Copying bytes keeps the words exactly as written; converting the integers to floats would
    // change their bits.
    std::memcpy(&c, words, sizeof words);
    return c;
}
// Reads a texel back as integers, because a NaN compared as a float is unequal even to itself.
std::uint32_t Word(const Platform::Color& c, int i) {
    std::uint32_t words[4];
    std::memcpy(words, &c, sizeof words);
    return words[i];
}

class IndirectBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        // Several tests expect a free count of exactly 1, so batches pooled by an earlier test
        // must be gone.
        DataStructPoolManager::ClearInstance();
        // Each triple is first index, index count and base vertex; the second one comes back as
        // 12, 36 and 24 in the draw arguments.
        mesh->SetSubMeshes({{0, 36, 0}, {36, 12, 24}});
        Graphics::BeginFrame();
    }
    void TearDown() override {
        // Runs while the records still exist, since clearing writes to those still registered, and
        // before the engine goes. Skipping it would leave this test's batches in the shared
        // system.
        system.Clear();
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    // Makes a record that draws `valid` texels and holds `held` of them, or just as many as it
    // draws when `held` is left out. Texel i carries the tag and i, so a test can tell which
    // record a packed texel came from.
    RenderDataIndirect& Grass(std::uint32_t tag, int valid, int held = -1) {
        auto& r = records.emplace_back();
        r.m_Mesh = mesh;
        r.m_Material = material;
        for (int i = 0; i < (held < 0 ? valid : held); ++i)
            r.m_InstancedBuffList.push_back(Texel(tag, static_cast<std::uint32_t>(i)));
        r.m_ValidNum = valid;
        return r;
    }
    // The cast holds for records registered as indirect, for which the system makes an
    // IndirectBatch; the record must be registered at the time, or the pointer is null.
    IndirectBatch& BatchOf(RenderDataIndirect& r) { return *static_cast<IndirectBatch*>(r.m_RenderBatch); }

    // A deque keeps its elements in place as it grows, so the references handed out by Grass and
    // the pointers held by a batch survive further records.
    std::deque<RenderDataIndirect> records; // outlives the system's clear
    std::unique_ptr<Platform::Engine> engine;
    RenderSystem& system = RenderSystem::Instance();
    std::shared_ptr<Platform::Mesh> mesh = std::make_shared<Platform::Mesh>();
    std::shared_ptr<Platform::Material> material = std::make_shared<Platform::Material>("Grass", "Grass");
};

TEST(IndirectBatchSize, TheFirstEdgeWhoseSquareHoldsTheCountElseTooLarge) {
    struct Case {
        std::int64_t n;
        std::int32_t edge;
    };
    // The cases sit at the edges: 32 * 32 = 1024 still fits 32 and one more needs 64, while 64 *
    // 64 + 1 = 4097 needs 128. A count of 0 gets the smallest edge.
    for (const Case& c : {Case{0, 32}, {1024, 32}, {1025, 64}, {2200, 64}, {4097, 128}, {2048 * 2048, 2048}}) {
        Platform::LogCapture log;
        EXPECT_EQ(c.edge, IndirectBatch::GetMatchingSize(c.n)) << c.n;
        EXPECT_EQ(0u, log.Count(Platform::LogLevel::Error)) << c.n;
    }
    Platform::LogCapture log;
    // One texel past the largest square logs an error and answers the next doubling, 4096, rather
    // than stopping at 2048.
    EXPECT_EQ(4096, IndirectBatch::GetMatchingSize(2048 * 2048 + 1));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "too large"));
}

TEST_F(IndirectBatchTest, TexelsArePackedWithoutGapsAndTheArgumentsNameTheSubMesh) {
    auto& a = Grass(1, 3, 5); // holds 5, draws 3
    auto& b = Grass(2, 4);
    a.m_InstancedLayer = b.m_InstancedLayer = 4;
    ASSERT_TRUE(system.AddRenderer(a));
    ASSERT_TRUE(system.AddRenderer(b));
    ASSERT_EQ(a.m_RenderBatch, b.m_RenderBatch);
    EXPECT_NE(-1, a.m_Index);
    system.Render(true);

    IndirectBatch& batch = BatchOf(a);
    ASSERT_EQ(1u, Graphics::Recording().indirect.size());
    const auto& draw = Graphics::Recording().indirect[0];
    // 36 indices, then 3 + 4 = 7 instances: the two texels that the first record holds but does
    // not draw are left out.
    EXPECT_EQ((std::array<std::uint32_t, 5>{36, 7, 0, 0, 0}), draw.args);
    EXPECT_EQ(nullptr, draw.camera);
    EXPECT_EQ(nullptr, draw.properties);
    EXPECT_EQ(4, draw.layer);
    EXPECT_EQ(10000.0f, draw.bounds.extents.x);
    EXPECT_EQ(7, batch.GetInstanceCount());
    EXPECT_EQ(32, batch.TexSize());
    EXPECT_EQ(32.0f, material->GetFloat("_TexWidth"));
    EXPECT_EQ(batch.DrawTexture(), material->GetTexture("_InstanceTex"));
    EXPECT_EQ("Indirect_Tex", batch.DrawTexture()->GetName());
    EXPECT_EQ(Platform::FilterMode::Point, batch.DrawTexture()->GetFilterMode());
    EXPECT_EQ(Platform::TextureFormat::RGBAFloat, batch.DrawTexture()->Format());
    EXPECT_FALSE(batch.DrawTexture()->HasMipChain());

    // The set has no order of its own: each record's drawn prefix lies whole and contiguous.
    const auto texels = batch.DrawTexture()->GetRawTextureData();
    // Either record may come first, so the expected layout is taken from the first tag. With tag 2
    // in front, texels 0 to 3 belong to it and texels 4 to 6 to tag 1; 3 - firstTag swaps 1 and 2.
    const std::uint32_t firstTag = Word(texels[0], 0);
    const int firstCount = firstTag == 1 ? 3 : 4;
    for (int i = 0; i < 7; ++i) {
        const bool inFirst = i < firstCount;
        EXPECT_EQ(inFirst ? firstTag : 3 - firstTag, Word(texels[static_cast<std::size_t>(i)], 0)) << i;
        // The index word starts again at 0 where the second record begins, which shows that its
        // prefix was copied from its start.
        EXPECT_EQ(static_cast<std::uint32_t>(inFirst ? i : i - firstCount),
                  Word(texels[static_cast<std::size_t>(i)], 1));
        EXPECT_EQ(0xFFC00001u, Word(texels[static_cast<std::size_t>(i)], 2)); // raw words kept
    }
    // Packing two records took a single upload.
    EXPECT_EQ(1, batch.DrawTexture()->ApplyCount());

    // The second sub-mesh: its index count, first index and base vertex.
    Graphics::BeginFrame();
    auto& second = Grass(3, 2);
    // Uses the long overload because the one for patch records fixes the sub-mesh at 0. The other
    // sub-mesh and layer make a different key, hence a second batch and a second draw.
    ASSERT_TRUE(system.AddRenderer(mesh, material, second, 0, 1, Platform::ShadowCastingMode::On, true,
                                   Platform::LightProbeUsage::Off));
    system.Render(true);
    ASSERT_EQ(2u, Graphics::Recording().indirect.size());
    EXPECT_EQ((std::array<std::uint32_t, 5>{12, 2, 36, 24, 0}), Graphics::Recording().indirect[0].args); // newest
}

TEST_F(IndirectBatchTest, TheTextureGrowsByTheDoubledCountAndNeverShrinks) {
    auto& r = Grass(1, 1000);
    ASSERT_TRUE(system.AddRenderer(r));
    system.Render(true);
    IndirectBatch& batch = BatchOf(r);
    EXPECT_EQ(64, batch.TexSize()); // 2000 texels wanted
    const auto first = batch.DrawTexture();

    // Holds 2100 texels from here on, so that both the 1100 and the 2100 drawn later are backed by
    // real data.
    r.m_InstancedBuffList.resize(2100, Texel(1, 0));
    r.m_ValidNum = 1100;
    // The record was changed in place, so the system has to be told before the next render picks
    // up the new count.
    system.SetDirty(r);
    system.Render(true);
    EXPECT_EQ(first, batch.DrawTexture()); // 4096 >= 2200: kept
    EXPECT_EQ(1100, batch.GetInstanceCount());

    r.m_ValidNum = 2100;
    system.SetDirty(r);
    system.Render(true);
    // Twice 2100 is 4200, more than the 64 * 64 = 4096 texels of the old texture, so the edge goes
    // to 128.
    EXPECT_EQ(128, batch.TexSize());
    EXPECT_EQ(1u, IndirectTexture::SpareCount(64)); // the old one went back to its pool
    EXPECT_EQ(128.0f, material->GetFloat("_TexWidth"));

    r.m_ValidNum = 10;
    system.SetDirty(r);
    system.Render(true);
    EXPECT_EQ(128, batch.TexSize()); // shrinking keeps it
    EXPECT_EQ(10, batch.GetInstanceCount());
}

TEST_F(IndirectBatchTest, RecordsWithNothingValidDrawNothingAndTheLastRemovalDropsTheBatch) {
    // Holds eight texels but draws none, so it shows that the drawn count decides and not the size
    // of the list.
    auto& empty = Grass(1, 0, 8);
    auto& later = Grass(2, 0);
    ASSERT_TRUE(system.AddRenderer(empty));
    ASSERT_TRUE(system.AddRenderer(later));
    EXPECT_FALSE(system.AddRenderer(empty)); // twice: refused
    system.Render(true);
    EXPECT_TRUE(Graphics::Recording().indirect.empty());

    // Filled after registration: a record that began empty joins the draw once it is marked dirty,
    // without being registered again.
    later.m_InstancedBuffList.assign(3, Texel(2, 0));
    later.m_ValidNum = 3;
    system.SetDirty(later);
    system.Render(true);
    ASSERT_EQ(1u, Graphics::Recording().indirect.size());
    EXPECT_EQ(3u, Graphics::Recording().indirect[0].args[1]);

    ASSERT_TRUE(system.RemoveRenderer(empty));
    // The batch lived on through the first removal because this record was still in it. Now it is
    // empty, so its texture, its arguments buffer and the batch itself each go back to their pool,
    // as the counts below show.
    ASSERT_TRUE(system.RemoveRenderer(later));
    EXPECT_FALSE(system.RemoveRenderer(later));
    EXPECT_EQ(0u, system.BatchCount());
    EXPECT_EQ(-1, later.m_Index);
    EXPECT_EQ(1u, IndirectTexture::SpareCount(32));
    EXPECT_EQ(1u, IndirectComputeBufferPool::SpareCount());
    EXPECT_EQ(1u, DataStructPool<IndirectBatch>::Instance().FreeCount());
}

TEST_F(IndirectBatchTest, MoreThanTheLargestTextureHoldsTwiceIsLoggedAndDrawnInTheLargest) {
    Platform::LogCapture log;
    // 2097153 instances, which doubled are 4194306 texels, two more than a 2048 square holds. The
    // count itself would still fit, so the error comes from the doubling alone.
    constexpr int kCount = 2048 * 2048 / 2 + 1;
    // Claims over two million instances but holds 16 texels, so the copy must be bounded by what
    // the record really has.
    auto& r = Grass(1, kCount, 16);
    ASSERT_TRUE(system.AddRenderer(r));
    system.Render(true);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "too large"));
    IndirectBatch& batch = BatchOf(r);
    EXPECT_EQ(2048, batch.TexSize()); // never an edge past the pools
    ASSERT_EQ(1u, Graphics::Recording().indirect.size());
    EXPECT_EQ(static_cast<std::uint32_t>(kCount), Graphics::Recording().indirect[0].args[1]);
    // Texel 15 is the last one the record holds, so finding its tag there shows that the copy
    // reached the end.
    EXPECT_EQ(1u, Word(batch.DrawTexture()->GetRawTextureData()[15], 0)); // what the record holds is copied
    system.RemoveRenderer(r);
    EXPECT_EQ(1u, IndirectTexture::SpareCount(2048));
}

TEST_F(IndirectBatchTest, ClearingTheSystemReleasesEveryRecordOfTheBatch) {
    auto& r = Grass(1, 4);
    ASSERT_TRUE(system.AddRenderer(r));
    system.Render(true);
    system.Clear();
    // The record is reset along with its registration: its drawn count and mesh are gone too, so
    // it must be filled again before it can be drawn.
    EXPECT_EQ(-1, r.m_Index);
    EXPECT_EQ(nullptr, r.m_RenderBatch);
    EXPECT_EQ(0, r.m_ValidNum);
    EXPECT_EQ(nullptr, r.m_Mesh);
    EXPECT_EQ(1u, DataStructPool<IndirectBatch>::Instance().FreeCount());
}

TEST_F(IndirectBatchTest, TheArgumentsBufferIsRefusedOnceReleased) {
    Platform::ComputeBuffer buffer(5, 4, Platform::ComputeBufferType::IndirectArguments);
    const std::uint32_t words[5] = {6, 2, 0, 0, 0};
    // The buffer gets complete arguments first, so the release is what makes the draw below throw.
    buffer.SetData(words);
    buffer.Release();
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(mesh, 0, material, IndirectBatch::m_Bounds(), buffer, 0, nullptr,
                                                     Platform::ShadowCastingMode::On, true, 0, nullptr,
                                                     Platform::LightProbeUsage::Off),
                 std::invalid_argument);
    // Same count and stride but another buffer type: a live buffer is refused as well when it was
    // not made for indirect arguments.
    Platform::ComputeBuffer plain(5, 4, Platform::ComputeBufferType::Default);
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(mesh, 0, material, IndirectBatch::m_Bounds(), plain, 0, nullptr,
                                                     Platform::ShadowCastingMode::On, true, 0, nullptr,
                                                     Platform::LightProbeUsage::Off),
                 std::invalid_argument);
    // A refused draw must not leave an entry in the recording, or counts taken from it would
    // include draws that never happened.
    EXPECT_TRUE(Graphics::Recording().indirect.empty());
}

} // namespace
} // namespace Foliage
