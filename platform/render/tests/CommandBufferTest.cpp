// Command lists on CPU textures: pooled by name, material blits run with the values recorded for them, in
// recording order, and a blit that cannot run is reported; a cleared list records as a new one would, lets go of
// what it pointed at, and records again without allocating.
#include "platform/render/CommandBuffer.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/ComputeShader.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/CountingNew.h"
#include "platform/testing/FreshProcess.h"

using namespace Platform;

namespace {

// The fixture resets process-wide state on both sides of a test because the list pool, the global
// keywords and the format support table are reached through static calls and would otherwise carry
// over from one test to the next. The reset before a test also covers whatever ran earlier in the
// same process outside this fixture.
class CommandBufferTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    // Builds a grey, opaque texture, so a check on the red channel alone tells what was written.
    // Values are not held to 0..1: later tests store and read back numbers such as 11 through the
    // same kind of texture.
    static std::shared_ptr<RenderTexture> Solid(int w, int h, float value) {
        auto texture = std::make_shared<RenderTexture>(w, h, 0, RenderTextureFormat::ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                texture->SetPixel(x, y, {value, value, value, 1});
        return texture;
    }
};

// Pass 0 writes source + "_Add" into every pixel; pass 1 does not exist.
std::shared_ptr<Shader> AddShader() {
    // The material is handed to the pass as a parameter, so the value of "_Add" comes from
    // whichever material the command carries when the list runs. Just one pass is in the vector,
    // which is what makes index 1 a missing pass in the tests below.
    return std::make_shared<Shader>("Add",
                                    std::vector<ShaderPass>{[](const Texture2D& s, Texture2D& t, const Material& m) {
                                        for (int y = 0; y < t.Height(); ++y)
                                            for (int x = 0; x < t.Width(); ++x) {
                                                // The loop runs over the target's size and reads the
                                                // source at the same coordinates, without scaling.
                                                // Callers therefore pass a source and a target of
                                                // equal size.
                                                const float v = s.GetPixel(x, y).r + m.GetFloat("_Add");
                                                t.SetPixel(x, y, {v, v, v, 1});
                                            }
                                    }});
}

TEST_F(CommandBufferTest, PoolHandsBackClearedListsUnderTheirNewName) {
    auto first = CommandBufferPool::Get("BlurLayer");
    // Gives the list something to lose: without a recorded command the emptiness check at the end
    // would hold even if the pool handed lists back uncleared.
    first->Blit(Solid(2, 2, 0), Solid(2, 2, 0));
    EXPECT_EQ(CommandBufferPool::OutCount(), 1);
    CommandBufferPool::Release(first);
    CommandBufferPool::Release(first); // twice: nothing
    // The second release must not be counted, or the number of lists out would drop below zero,
    // and must not store the list twice, or two later callers could be given the same one.
    EXPECT_EQ(CommandBufferPool::OutCount(), 0);
    auto again = CommandBufferPool::Get("UIStaticBg");
    // The test still holds its own pointer, so equal addresses mean the released list itself came
    // back and not a new one that happened to land in the same memory.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->GetName(), "UIStaticBg");
    EXPECT_TRUE(again->Commands().empty());
}

TEST_F(CommandBufferTest, MaterialBlitsUseTheirRecordedValuesInRecordingOrder) {
    Material material(AddShader());
    auto a = Solid(2, 1, 0.1f);
    auto b = Solid(2, 1, 0);
    CommandBuffer list("Chain");
    // One material serves both recordings, so each command has to keep the value it was recorded
    // with. If both read the material as it stands when the list runs, b would be 0.1 + 0.4 = 0.5
    // and a 0.9.
    material.SetFloat("_Add", 0.2f);
    list.Blit(a, b, material, 0); // b = 0.3
    material.SetFloat("_Add", 0.4f);
    list.Blit(b, a, material, 0);               // a = 0.7: reads b after it was written
    EXPECT_FLOAT_EQ(a->GetPixel(1, 0).r, 0.1f); // nothing runs while recording
    // Run in order, b becomes 0.1 + 0.2 = 0.3 and then a becomes 0.3 + 0.4 = 0.7. In the opposite
    // order a would be 0 + 0.4 = 0.4 and b 0.6, so the two pixel checks also pin the order.
    ASSERT_TRUE(list.Execute());
    EXPECT_FLOAT_EQ(b->GetPixel(1, 0).r, 0.3f);
    EXPECT_FLOAT_EQ(a->GetPixel(1, 0).r, 0.7f);
    // Running a list does not empty it; its commands can still be read afterwards, until Clear.
    EXPECT_EQ(list.Commands()[0].pass, 0);
    EXPECT_FLOAT_EQ(list.Commands()[0].material->GetFloat("_Add"), 0.2f);
}

TEST_F(CommandBufferTest, MissingPassOrShaderLeavesTheTargetAndReportsIt) {
    auto target = Solid(2, 2, 0.5f);
    CommandBuffer list;
    list.Blit(Solid(2, 2, 0), target, Material(AddShader()), 1);
    // This material is made from a shader name alone and has no passes to run, the second way a
    // blit can fail. The source is 0 and the target 0.5, so falling back to a plain copy would
    // show as 0 in the target.
    list.Blit(Solid(2, 2, 0), target, Material("NoPasses"), 0);
    EXPECT_FALSE(list.Execute());
    EXPECT_FLOAT_EQ(target->GetPixel(0, 0).r, 0.5f);
    // A null source is refused when recording, by an exception, whereas a missing pass or shader
    // comes to light when the list runs, through the false returned by Execute.
    EXPECT_THROW(list.Blit(nullptr, target), std::invalid_argument);
}

TEST_F(CommandBufferTest, CopiesKeepPixelsAndResampleToOtherSizes) {
    // Red holds the column and green the row, so a pixel's colour tells which source texels it was
    // made from.
    auto source = std::make_shared<RenderTexture>(4, 2, 0, RenderTextureFormat::ARGB32);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            source->SetPixel(x, y, {static_cast<float>(x), static_cast<float>(y), 0, 1});
    auto same = Solid(4, 2, 0);
    auto half = Solid(2, 1, 0);
    auto pointHalf = Solid(2, 1, 0);
    CommandBuffer list;
    list.Blit(source, same);
    list.Blit(source, half);
    ASSERT_TRUE(list.Execute());
    EXPECT_EQ(same->GetPixels32(), source->GetPixels32());
    // Half size, bilinear: each texel centre sits between two source columns and both rows.
    EXPECT_FLOAT_EQ(half->GetPixel(0, 0).r, 0.5f);
    // The right texel of the half-size target covers source columns 2 and 3, giving (2 + 3) / 2 =
    // 2.5 in red, and rows 0 and 1, giving 0.5 in green.
    EXPECT_FLOAT_EQ(half->GetPixel(1, 0).r, 2.5f);
    EXPECT_FLOAT_EQ(half->GetPixel(1, 0).g, 0.5f);
    source->SetFilterMode(FilterMode::Point);
    CommandBuffer point;
    point.Blit(source, pointHalf);
    ASSERT_TRUE(point.Execute());
    const float r = pointHalf->GetPixel(1, 0).r;
    // The centre of target texel 1 lies at 0.75 of the width, which is 3.0 in a source four texels
    // wide: exactly the edge between columns 2 and 3. Rounding may pick either of them, so both
    // are accepted, while 2.5 would mean the filter mode was ignored.
    EXPECT_TRUE(r == 2.0f || r == 3.0f) << r; // one source texel, never a blend
}

// A whole-size plain blit shares the source's texels until either side changes: whichever side is written, by
// whatever way, the other shows what a copy would have, and copying and writing each frame allocates nothing.
TEST_F(CommandBufferTest, APlainBlitReadsAsACopyWhicheverSideIsWrittenAfter) {
    // Differs from the 0.1 and 0.9 the textures start with, so writing it has to change the pixels
    // that are compared.
    const Color mark{0.25f, 0.5f, 0.75f, 1};
    // The ways to change texels that this test tries. A new way to write to a texture belongs here
    // too, since one that forgets to end the sharing would change both textures at once.
    const std::vector<std::pair<const char*, std::function<void(Texture2D&)>>> writes{
        {"SetPixel", [&](Texture2D& t) { t.SetPixel(1, 0, mark); }},
        {"SetPixels32",
         [&](Texture2D& t) {
             auto pixels = t.GetPixels32();
             pixels[1] = Color32::From(mark);
             t.SetPixels32(pixels);
         }},
        {"GetRawTextureData", [&](Texture2D& t) { t.GetRawTextureData()[1] = mark; }},
        {"GetMipData", [&](Texture2D& t) { t.GetMipData(0)[1] = mark; }},
        {"material blit",
         [&](Texture2D& t) {
             // Blit takes shared ownership of its target, while the writer gets just a reference.
             // This works because Solid creates its textures through make_shared; a texture on the
             // stack could not be passed here.
             auto self = std::static_pointer_cast<Texture2D>(t.shared_from_this());
             Material add(AddShader());
             add.SetFloat("_Add", 0.5f);
             CommandBuffer list;
             // Writes 0 + 0.5 into both pixels, which differs from the 0.1 that was copied, so the
             // written side is seen to change.
             list.Blit(Solid(2, 1, 0), self, add, 0);
             // A failed ASSERT returns from this lambda alone, not from the test; the comparisons
             // after the write still run.
             ASSERT_TRUE(list.Execute());
         }},
    };
    for (const auto& [way, write] : writes)
        for (const bool writeSource : {true, false}) {
            SCOPED_TRACE(std::string(way) + (writeSource ? ", source written" : ", target written"));
            auto source = Solid(2, 1, 0.1f);
            auto target = Solid(2, 1, 0.9f);
            CommandBuffer list;
            // The two sides start at 0.1 and 0.9, so equal pixels afterwards can come from the
            // blit alone.
            list.Blit(source, target);
            ASSERT_TRUE(list.Execute());
            EXPECT_TRUE(target->SharesTexelsWith(*source));
            // Taken before the write, as the picture a real copy would have kept.
            const auto copied = source->GetPixels32();
            Texture2D& written = writeSource ? *source : *target;
            Texture2D& other = writeSource ? *target : *source;
            write(written);
            EXPECT_FALSE(target->SharesTexelsWith(*source));
            // The side that was not written must still show the copied pixels, and the sharing
            // must have ended by now. Checking both catches a write that goes through to the
            // shared texels as well as one that gives the new texels to the wrong side.
            EXPECT_EQ(other.GetPixels32(), copied);
            EXPECT_NE(written.GetPixels32(), copied);
        }

    // A chain through a pooled target, the source drawn into each frame: warm, nothing is allocated.
    auto camera = Solid(8, 8, 0);
    auto scratch = Solid(8, 8, 0);
    CommandBuffer list;
    // The frame draws into the camera texture while it still shares texels with scratch from the
    // frame before, so the write has to part them again. Storage for the parted texels must be
    // reused for the later frames to allocate nothing.
    auto frame = [&](int i) {
        list.Clear();
        camera->SetPixel(0, 0, {static_cast<float>(i), 0, 0, 1});
        list.Blit(camera, scratch);
        list.Blit(scratch, camera);
        ASSERT_TRUE(list.Execute());
        EXPECT_FLOAT_EQ(scratch->GetPixel(0, 0).r, static_cast<float>(i));
    };
    // Two frames run uncounted first, so that the list and both textures have taken the storage
    // they go on using.
    frame(0);
    frame(1);
    namespace counter = Vorex::Testing::CountingNew;
    // The counter is compared as a difference, so allocations counted earlier in the process do
    // not matter. The checks inside the frame run while counting is on and belong to the measured
    // stretch as well.
    const long before = counter::calls.load();
    counter::counting = true;
    for (int i = 2; i < 12; ++i)
        frame(i);
    counter::counting = false;
    EXPECT_EQ(counter::calls.load() - before, 0);
}

// Every member of two commands (a kept command must not show a field of what it held before).
void ExpectSameCommand(const RenderCommand& a, const RenderCommand& b, std::size_t index) {
    // The trace adds the index to any failure below, because the comparisons by themselves do not
    // say which command they were made on.
    SCOPED_TRACE("command " + std::to_string(index));
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.source, b.source);
    if (a.kind == RenderCommandKind::GetTemporaryRT) // each takes a pooled texture of its own
        EXPECT_EQ(a.target != nullptr, b.target != nullptr);
    else
        EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.mesh, b.mesh);
    // Each list keeps a recording of its own of the material, so the pointers differ even when the
    // contents agree; presence is what can be compared here. Recorded values are checked in the
    // material tests further down.
    EXPECT_EQ(a.material != nullptr, b.material != nullptr);
    EXPECT_EQ(a.pass, b.pass);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.descriptor, b.descriptor);
    EXPECT_EQ(a.filter, b.filter);
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.clear, b.clear);
    EXPECT_EQ(a.clearColor, b.clearColor);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.vector, b.vector);
    EXPECT_EQ(a.view, b.view);
    EXPECT_EQ(a.projection, b.projection);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.matrices, b.matrices);
    EXPECT_EQ(a.drawing, b.drawing);
    EXPECT_EQ(a.filtering, b.filtering);
    EXPECT_EQ(a.compute, b.compute);
    EXPECT_EQ(a.buffer, b.buffer);
    EXPECT_EQ(a.groupsX, b.groupsX);
    EXPECT_EQ(a.groupsY, b.groupsY);
    // A field added to the command type needs a line in this function. Without one, a value left
    // behind by an earlier recording would pass unnoticed in the test that records every kind over
    // every other.
    EXPECT_EQ(a.groupsZ, b.groupsZ);
}

TEST_F(CommandBufferTest, AClearedListRecordsAsANewOneAndLetsGoOfWhatItHeld) {
    std::shared_ptr<Texture2D> source = Solid(2, 2, 0);
    std::shared_ptr<Texture2D> target = Solid(2, 2, 0);
    auto mesh = std::make_shared<const Mesh>();
    Material material(AddShader());
    Matrix4x4 moved = Matrix4x4::Identity();
    // One changed element is enough to tell this matrix from the identity, so a matrix left over
    // from an earlier recording shows up in the comparison.
    moved.m[12] = 3;
    auto compute = std::make_shared<ComputeShader>("CS");
    auto buffer = std::make_shared<ComputeBuffer>(4, 4, ComputeBufferType::Default);
    // Every recording call, each setting what it records to values other than the defaults.
    const std::vector<std::pair<const char*, std::function<void(CommandBuffer&)>>> recordings = {
        {"Blit", [&](CommandBuffer& c) { c.Blit(source, target); }},
        {"MaterialBlit", [&](CommandBuffer& c) { c.Blit(source, target, material, 0); }},
        {"CopyTexture", [&](CommandBuffer& c) { c.CopyTexture(source, target); }},
        {"GetTemporaryRT",
         [](CommandBuffer& c) {
             // The descriptor and the id are chosen to stand out, so that a later kind recorded
             // over this command would visibly inherit them if its fields were not reset.
             c.GetTemporaryRT(9, {4, 4, 16, RenderTextureFormat::Depth, 2, true}, FilterMode::Bilinear);
         }},
        {"ReleaseTemporaryRT", [](CommandBuffer& c) { c.ReleaseTemporaryRT(9); }},
        {"SetRenderTarget", [&](CommandBuffer& c) { c.SetRenderTarget(RenderTargetIdentifier(source), target); }},
        {"SetRenderTargets",
         [&](CommandBuffer& c) {
             c.SetRenderTarget(std::vector<RenderTargetIdentifier>{source, target}, target);
         }},
        {"ClearRenderTarget",
         [](CommandBuffer& c) {
             c.ClearRenderTarget(ClearFlag::All, {1, 0, 0, 1}, 0);
         }},
        {"SetGlobalTexture", [&](CommandBuffer& c) { c.SetGlobalTexture(4, source); }},
        {"SetGlobalFloat", [](CommandBuffer& c) { c.SetGlobalFloat(3, 0.5f); }},
        {"SetGlobalInt", [](CommandBuffer& c) { c.SetGlobalInt(4, 2); }},
        {"SetGlobalVector",
         [](CommandBuffer& c) {
             c.SetGlobalVector(5, {1, 2, 3, 4});
         }},
        {"SetGlobalMatrix", [&](CommandBuffer& c) { c.SetGlobalMatrix(8, moved); }},
        {"SetGlobalMatrixArray",
         [&](CommandBuffer& c) {
             // Recording an array fills a container inside the command. A kind without an array
             // that follows must show it empty again, even if its storage is kept.
             c.SetGlobalMatrixArray(7, {moved, moved});
         }},
        {"EnableShaderKeyword",
         [](CommandBuffer& c) { c.EnableShaderKeyword("A_KEYWORD_LONGER_THAN_A_SHORT_STRING"); }},
        {"DisableShaderKeyword", [](CommandBuffer& c) { c.DisableShaderKeyword("K"); }},
        {"SetViewProjectionMatrices", [&](CommandBuffer& c) { c.SetViewProjectionMatrices(moved, moved); }},
        {"SetViewport",
         [](CommandBuffer& c) {
             c.SetViewport({1, 2, 3, 4});
         }},
        {"EnableScissorRect",
         [](CommandBuffer& c) {
             c.EnableScissorRect({0, 0, 8, 8});
         }},
        {"DisableScissorRect", [](CommandBuffer& c) { c.DisableScissorRect(); }},
        {"DrawShadows",
         [](CommandBuffer& c) {
             c.DrawShadows(2, {1, 2, 3, 4});
         }},
        {"DrawFullScreenMesh", [&](CommandBuffer& c) { c.DrawFullScreenMesh(moved, material, 1); }},
        {"DrawMesh", [&](CommandBuffer& c) { c.DrawMesh(mesh, moved, material, 1, 1); }},
        {"BeginSample", [](CommandBuffer& c) { c.BeginSample("a scope"); }},
        {"EndSample", [](CommandBuffer& c) { c.EndSample("a scope"); }},
        {"DrawRenderers with one tag",
         [](CommandBuffer& c) {
             c.DrawRenderers("DepthOnly", SortingCriteria::CommonTransparent, PerObjectData::None,
                             {RenderQueueRange::transparent(), 4, 5, true});
         }},
        {"DrawRenderers",
         [](CommandBuffer& c) {
             c.DrawRenderers({{"ShadowCaster"}, SortingCriteria::None, PerObjectData::None},
                             {RenderQueueRange::opaque(), 2, 3, true});
         }},
        {"SetComputeVectorParam",
         [&](CommandBuffer& c) {
             c.SetComputeVectorParam(compute, 6, {1, 2, 3, 4});
         }},
        {"SetComputeTextureParam", [&](CommandBuffer& c) { c.SetComputeTextureParam(compute, 2, 7, source); }},
        {"SetComputeBufferParam", [&](CommandBuffer& c) { c.SetComputeBufferParam(compute, 2, 8, buffer); }},
        {"DispatchCompute", [&](CommandBuffer& c) { c.DispatchCompute(compute, 2, 3, 4, 5); }},
    };
    // Every kind recorded over every kind: the kept command shows nothing of the one before.
    for (const auto& [before, recordBefore] : recordings) {
        // With n recordings this runs n times n pairs, including each kind over itself. It has to
        // be all pairs, because a field left unset shows only when the kind before it had set that
        // very field.
        for (const auto& [after, recordAfter] : recordings) {
            SCOPED_TRACE(std::string(after) + " recorded over " + before);
            CommandBuffer list("Reused");
            recordBefore(list);
            list.Clear();
            recordAfter(list);
            // The reference list has held nothing before, so any difference between the two
            // commands must come from what the reused list kept.
            CommandBuffer fresh("Fresh");
            recordAfter(fresh);
            // This has to stop the test on failure, since the next line indexes the first command
            // of both lists.
            ASSERT_EQ(list.Commands().size(), fresh.Commands().size());
            ExpectSameCommand(list.Commands()[0], fresh.Commands()[0], 0);
        }
    }

    // A cleared list lets go of its textures and meshes.
    CommandBuffer list("Reused");
    // One list now holds the textures and the mesh through many kinds of command at once: blits,
    // targets, globals, draws and compute parameters. A kind that failed to let go would keep them
    // alive in the checks below.
    for (const auto& recording : recordings)
        recording.second(list);
    CommandBuffer::ReleaseAllTemporaryTargets();
    std::weak_ptr<Texture2D> heldSource = source, heldTarget = target;
    std::weak_ptr<const Mesh> heldMesh = mesh;
    // The recording lambdas capture these pointers by reference and own nothing, so after the
    // resets the list is the owner left to test. For the same reason the lambdas must not be
    // called again from here on, as they would pass null pointers.
    source.reset();
    target.reset();
    mesh.reset();
    list.Clear();
    EXPECT_TRUE(list.Commands().empty());
    // The weak pointers do not keep their objects alive, so they expire just when the last owner
    // is gone. This is checked while the list still exists: it is the clearing that has to
    // release, not the destructor.
    EXPECT_TRUE(heldSource.expired());
    EXPECT_TRUE(heldTarget.expired());
    EXPECT_TRUE(heldMesh.expired());

    // A recording that fails leaves the list as it was.
    list.DrawShadows(0, {});
    // No temporary target was requested under these ids, so they cannot be resolved while
    // recording. The command recorded just before makes the final size tell two faults apart: 2
    // would mean a half-made command stayed, 0 that the list was emptied.
    EXPECT_THROW(list.CopyTexture(RenderTargetIdentifier(12345), RenderTargetIdentifier(12346)), std::invalid_argument);
    EXPECT_THROW(list.SetGlobalTexture(1, RenderTargetIdentifier(12345)), std::invalid_argument);
    EXPECT_EQ(list.Commands().size(), 1u);
}

TEST_F(CommandBufferTest, AListRecordedAgainEachFrameAllocatesNothing) {
    const std::vector<Matrix4x4> matrices(6, Matrix4x4::Identity());
    auto target = Solid(2, 2, 0);
    CommandBuffer list("Frame");
    auto frame = [&] {
        list.Clear();
        list.SetRenderTarget(RenderTargetIdentifier(target));
        list.ClearRenderTarget(ClearFlag::All, {0, 0, 0, 1}, 1);
        // At 28 characters this name exceeds what common std::string implementations store inline,
        // so a fresh copy would allocate. With a short name the test would pass even if the
        // command's string were rebuilt every frame.
        list.EnableShaderKeyword("SHADOW_CACHE_WRITE_LONG_NAME");
        list.SetGlobalMatrixArray(2, matrices);
        list.SetGlobalVector(3, {1, 2, 3, 4});
        list.DisableShaderKeyword("SHADOW_CACHE_WRITE_LONG_NAME");
        list.DrawRenderers("A pass tag longer than a short string", SortingCriteria::CommonOpaque,
                           PerObjectData::Default, {});
        list.GetTemporaryRT(9, {2, 2, 0, RenderTextureFormat::Default, 1, false});
        // The temporary target is given back within the frame, so the next frame can take the same
        // one again instead of needing a new texture.
        list.ReleaseTemporaryRT(9);
        list.BeginSample("A profiling scope with a long name");
        list.EndSample("A profiling scope with a long name");
        ASSERT_TRUE(list.Execute());
    };
    frame(); // the first two frames take the storage (the second keeps the first one's draw names)
    frame();
    namespace counter = Vorex::Testing::CountingNew;
    // Counting starts after the warm frames and covers recording, clearing and running alike; ten
    // frames in a row make storage that grows now and then show up too.
    const long before = counter::calls.load();
    counter::counting = true;
    for (int i = 0; i < 10; ++i)
        frame();
    counter::counting = false;
    EXPECT_EQ(counter::calls.load() - before, 0);
}

// What a material shows through its getters, for the properties SetUpMaterial gives it.
struct MaterialView {
    float f = 0;
    Color c;
    Vector4 v;
    std::vector<float> fa;
    std::vector<Vector4> va;
    Matrix4x4 m;
    // Compared by address, not by content. SetUpMaterial creates a new object at each call, so the
    // views of two materials set up separately are not equal; a view can be compared only with
    // others that stem from the same setup.
    std::shared_ptr<Object> t;
    Vector2 offset, scale;
    std::vector<std::string> keywords;
    int queue = 0;
    // Compares member by member with their own equality, by which 0.0 and -0.0 count as equal. The
    // sign of zero therefore needs a separate check with signbit in a later test.
    bool operator==(const MaterialView&) const = default;
};

MaterialView ViewOf(const Material& m) {
    // The values are matched to the members by position, so this order has to follow the order of
    // the declarations in MaterialView.
    return {m.GetFloat("_Add"),
            m.GetColor("_Tint"),
            m.GetVector("_Dir"),
            m.GetFloatArray("_Weights"),
            m.GetVectorArray("_Taps"),
            m.GetMatrix("_VP"),
            m.GetTexture("_MainTex"),
            m.GetTextureOffset("_MainTex"),
            m.GetTextureScale("_MainTex"),
            m.GetShaderKeywords(),
            m.GetRenderQueue()};
}

// Sets what ViewOf reads apart from the render queue. A property added to the view should get a
// value here and a change in the table below, otherwise it is compared but not exercised.
void SetUpMaterial(Material& m) {
    m.SetFloat("_Add", 0.25f);
    m.SetColor("_Tint", {1, 0, 0, 1});
    m.SetVector("_Dir", {1, 2, 3, 4});
    m.SetFloatArray("_Weights", {0.5f, 0.25f});
    m.SetVectorArray("_Taps", {{1, 0, 0, 0}});
    m.SetMatrix("_VP", Matrix4x4::Identity());
    m.SetTexture("_MainTex", std::make_shared<Object>("Albedo"));
    m.SetTextureOffset("_MainTex", {0.5f, 0});
    m.SetTextureScale("_MainTex", {2, 2});
    m.EnableKeyword("_BLUR_HIGH");
}

// Recordings and copies share the material's block; each kind of change must leave them as they were.
TEST_F(CommandBufferTest, AMaterialChangedAfterRecordingLeavesTheRecordingAndCopiesAsTheyWere) {
    const int add = Shader::PropertyToID("_Add");
    // Each change has to alter something ViewOf reads, or the check that the change took fails.
    // The setters by name and by id are listed separately, as each could miss parting from the
    // shared block. SetInt is seen through GetFloat, which reads "_Add" as 3 afterwards.
    const std::vector<std::pair<const char*, std::function<void(Material&)>>> changes = {
        {"SetFloat", [](Material& m) { m.SetFloat("_Add", 0.5f); }},
        {"SetFloat by id", [&](Material& m) { m.SetFloat(add, 0.5f); }},
        {"SetInt", [](Material& m) { m.SetInt("_Add", 3); }},
        {"SetColor",
         [](Material& m) {
             m.SetColor("_Tint", {0, 1, 0, 1});
         }},
        {"SetColor by id",
         [](Material& m) {
             m.SetColor(Shader::PropertyToID("_Tint"), {0, 1, 0, 1});
         }},
        {"SetVector",
         [](Material& m) {
             m.SetVector("_Dir", {4, 3, 2, 1});
         }},
        {"SetVector by id",
         [](Material& m) {
             m.SetVector(Shader::PropertyToID("_Dir"), {4, 3, 2, 1});
         }},
        {"SetFloatArray", [](Material& m) { m.SetFloatArray("_Weights", {1}); }},
        {"SetFloatArray by id", [](Material& m) { m.SetFloatArray(Shader::PropertyToID("_Weights"), {1}); }},
        {"SetVectorArray", [](Material& m) { m.SetVectorArray("_Taps", {}); }},
        {"SetVectorArray by id",
         [](Material& m) {
             m.SetVectorArray(Shader::PropertyToID("_Taps"), {{0, 0, 0, 1}, {1, 1, 1, 1}});
         }},
        {"SetMatrix",
         [](Material& m) {
             m.SetMatrix("_VP", Matrix4x4::Scale({2, 2, 2}));
         }},
        {"SetTexture", [](Material& m) { m.SetTexture("_MainTex", std::make_shared<Object>("Other")); }},
        {"SetTexture null", [](Material& m) { m.SetTexture("_MainTex", nullptr); }},
        {"SetTextureOffset",
         [](Material& m) {
             m.SetTextureOffset("_MainTex", {0, 1});
         }},
        {"SetTextureOffset by id",
         [](Material& m) {
             m.SetTextureOffset(Shader::PropertyToID("_MainTex"), {0, 1});
         }},
        {"SetTextureScale",
         [](Material& m) {
             m.SetTextureScale("_MainTex", {1, 3});
         }},
        {"EnableKeyword", [](Material& m) { m.EnableKeyword("_A_NEW_KEYWORD"); }},
        {"DisableKeyword", [](Material& m) { m.DisableKeyword("_BLUR_HIGH"); }},
        {"SetRenderQueue", [](Material& m) { m.SetRenderQueue(3000); }},
        {"CopyPropertiesFromMaterial", [](Material& m) { m.CopyPropertiesFromMaterial(Material("Other")); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A new material for each change, so that one change is not hidden by the effect of the
        // one before.
        Material material(AddShader());
        SetUpMaterial(material);
        const MaterialView recorded = ViewOf(material);
        auto source = Solid(1, 1, 0.5f);
        auto target = Solid(1, 1, 0);
        CommandBuffer list;
        list.Blit(source, target, material, 0);
        list.DrawMesh(std::make_shared<const Mesh>(), Matrix4x4::Identity(), material);
        // The copy is made after the recordings and before the change, so at the moment of the
        // change two commands, a copy and the material itself all depend on the same values.
        Material copy(material);
        change(material);
        EXPECT_NE(ViewOf(material), recorded); // the change took
        EXPECT_EQ(ViewOf(*list.Commands()[0].material), recorded);
        EXPECT_EQ(ViewOf(*list.Commands()[1].material), recorded);
        EXPECT_EQ(ViewOf(copy), recorded);
        // Runs after the change on purpose: 0.5 from the source plus the recorded 0.25 gives 0.75.
        // Reading the material as it is now would give 1.0 after SetFloat and 3.5 after SetInt.
        ASSERT_TRUE(list.Execute());
        EXPECT_FLOAT_EQ(target->GetPixel(0, 0).r, 0.75f); // the pass read "_Add" as recorded
        // And the other way: a change to the copy leaves the material alone.
        const MaterialView changed = ViewOf(material);
        // Sets the copy's properties again one after another, so the reverse direction is tried
        // with many setters at once, and ends on a value of "_Add" that no entry of the table
        // uses.
        SetUpMaterial(copy), copy.SetFloat("_Add", 9);
        EXPECT_EQ(ViewOf(material), changed);
    }
}

TEST_F(CommandBufferTest, ARecordingHeldPastAClearKeepsItsValuesWhileTheListRecordsAgain) {
    Material material(AddShader());
    material.SetFloat("_Add", 0.25f);
    auto source = Solid(1, 1, 0);
    auto target = Solid(1, 1, 0);
    CommandBuffer list;
    list.Blit(source, target, material, 0);
    // Shares ownership of the recorded material with the list, as a caller may who looks at a
    // command and keeps what it finds.
    const std::shared_ptr<const Material> held = list.Commands()[0].material;
    list.Clear();
    material.SetFloat("_Add", 0.5f);
    list.Blit(source, target, material, 0);
    // The list may reuse a kept recording only while nobody else holds it. Overwriting this one
    // would turn the held 0.25 into 0.5, so a different object has to be used.
    EXPECT_NE(list.Commands()[0].material, held);
    EXPECT_FLOAT_EQ(held->GetFloat("_Add"), 0.25f);
    EXPECT_FLOAT_EQ(list.Commands()[0].material->GetFloat("_Add"), 0.5f);
    // Only the sign of zero changing is a change too.
    material.SetFloat("_Add", 0.0f);
    list.Clear();
    list.Blit(source, target, material, 0);
    // 0.0 == -0.0 is true, so a setter that skipped equal values by that comparison would drop
    // this write and leave the sign positive. The write must also part from the block the
    // recording uses, which keeps its positive zero.
    material.SetFloat("_Add", -0.0f);
    EXPECT_TRUE(std::signbit(material.GetFloat("_Add")));
    EXPECT_FALSE(std::signbit(list.Commands()[0].material->GetFloat("_Add")));
    // A kept recording takes the name, shader and queue of what it records now.
    Material other("Hidden/Another shader with a long name", "A material with a long name");
    other.SetRenderQueue(2500);
    list.Clear();
    list.DrawFullScreenMesh(Matrix4x4::Identity(), other);
    // Refers to the material inside the command, so it is meant to be read before the list is
    // cleared or records again.
    const Material& again = *list.Commands()[0].material;
    EXPECT_EQ(again.GetName(), "A material with a long name");
    EXPECT_EQ(again.GetShaderName(), "Hidden/Another shader with a long name");
    // This material was made from names alone and has no shader object. A pointer left from the
    // earlier recording, whose material did have one, would show here, just as a leftover "_Add"
    // would in the last check.
    EXPECT_EQ(again.GetShader(), nullptr);
    EXPECT_EQ(again.GetRenderQueue(), 2500);
    EXPECT_FALSE(again.HasProperty("_Add"));
}

// A blur chain: one material recorded several times a frame with its values changed between recordings, and once
// before the lists are cleared (while last frame's recordings still share its block); the two lists swap what they
// record each frame, as pooled lists handed back in another order do.
TEST_F(CommandBufferTest, AMaterialRecordedAndChangedEachFrameAllocatesNothingOnceWarm) {
    Material material(AddShader());
    material.SetName("A blur material with a long name");
    SetUpMaterial(material);
    Material other("Hidden/A shader name longer than short", "A second material with a long name");
    other.SetFloat("_Add", 1);
    auto a = Solid(2, 1, 0);
    auto b = Solid(2, 1, 0);
    CommandBuffer one("Blur");
    CommandBuffer two("Compose");
    std::vector<float> weights{0.5f, 0.25f}; // a feature's own array, set each frame
    namespace counter = Vorex::Testing::CountingNew;
    long steady = 0;
    for (int frame = 0; frame < 12; ++frame) {
        // The lists trade roles by frame: two records the blur in even frames and one in odd
        // frames. After frames 0 and 1 both have recorded both roles, which is why the allocations
        // are summed from frame 2 on.
        CommandBuffer& list = frame % 2 ? one : two;
        CommandBuffer& compose = frame % 2 ? two : one;
        const long before = counter::calls.load();
        counter::counting = true;
        material.SetFloat("_Add", 0); // the block is still shared with last frame's recordings
        list.Clear();
        compose.Clear();
        // The second blit of the frame before left 0.375 in a. Without this reset the chain would
        // start from there and end at 1.125 instead of 0.75.
        a->SetPixel(0, 0, {0, 0, 0, 1});
        material.SetFloat("_Add", 0.125f);
        // The value differs from frame to frame, so a recording that kept last frame's array is
        // noticed; the length stays at 2, so storage that is reused is large enough.
        weights[0] = static_cast<float>(frame);
        material.SetFloatArray("_Weights", weights);
        list.Blit(a, b, material, 0);
        compose.DrawFullScreenMesh(Matrix4x4::Identity(), other);
        material.SetFloat("_Add", 0.25f);
        list.Blit(b, a, material, 0);
        material.SetFloat("_Add", 0.375f);
        list.Blit(a, b, material, 0);
        // Changed after the three blits, so commands 0 to 2 must still show (1, 2, 3, 4) and just
        // the full-screen draw shows the new direction.
        material.SetVector("_Dir", {0, 0, 1, 0});
        list.DrawFullScreenMesh(Matrix4x4::Identity(), material);
        const bool ran = list.Execute() && compose.Execute();
        // Counting stops before the checks, so copies made by the getters and the assertions below
        // are not charged to the frame.
        counter::counting = false;
        if (frame >= 2) // the first frames take the blocks and the kept recordings
            steady += counter::calls.load() - before;
        ASSERT_TRUE(ran);
        // Pixel 0 goes through 0 + 0.125 = 0.125 in b, then 0.125 + 0.25 = 0.375 in a, then 0.375
        // + 0.375 = 0.75 in b. Any blit using another recording's value gives a different sum.
        EXPECT_FLOAT_EQ(b->GetPixel(0, 0).r, 0.75f);
        EXPECT_FLOAT_EQ(list.Commands()[1].material->GetFloat("_Add"), 0.25f);
        EXPECT_EQ(list.Commands()[0].material->GetFloatArray("_Weights"), weights);
        EXPECT_EQ(list.Commands()[2].material->GetVector("_Dir"), Vector4(1, 2, 3, 4));
        EXPECT_EQ(list.Commands()[3].material->GetVector("_Dir"), Vector4(0, 0, 1, 0));
        EXPECT_EQ(list.Commands()[3].material->GetName(), "A blur material with a long name");
        EXPECT_EQ(compose.Commands()[0].material->GetName(), "A second material with a long name");
        EXPECT_FLOAT_EQ(compose.Commands()[0].material->GetFloat("_Add"), 1);
        // Puts back the direction that the first three recordings of the next frame are checked
        // for. It stands outside the counted stretch.
        material.SetVector("_Dir", {1, 2, 3, 4});
    }
    EXPECT_EQ(steady, 0);
}

// Each keyword keeps its own switch whichever was switched last (names that share a prefix included), a keyword
// never enabled reads off and stays unknown after a disable, and the process reset forgets them all.
TEST_F(CommandBufferTest, GlobalKeywordsSwitchByNameWhenListsRunAndResetWithTheProcess) {
    CommandBuffer list;
    list.EnableShaderKeyword("SHADOW_CACHE_WRITE");
    list.EnableShaderKeyword("SHADOW");
    list.DisableShaderKeyword("SHADOW_CACHE_WRITE");
    list.DisableShaderKeyword("NEVER_ON");
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW")) << "recorded only";
    list.Execute();
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("SHADOW"));
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_WRITE"));
    // This name lies between the two used above: it extends one and is a prefix of the other. It
    // must read off, so names have to match in full.
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE"));
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("NEVER_ON"));
    // Called directly, without a list, the switches take effect at once. The two keywords swap
    // states here, so a lookup that remembers the last switched name must not answer for the
    // other.
    ShaderGlobals::EnableKeyword("SHADOW_CACHE_WRITE");
    ShaderGlobals::DisableKeyword("SHADOW");
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_WRITE"));
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW"));
    Vorex::Testing::FreshProcess();
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_WRITE"));
    ShaderGlobals::EnableKeyword("SHADOW");
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("SHADOW"));
    // Enabling one keyword after the reset must not bring back the state another one had before
    // it.
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("SHADOW_CACHE_WRITE"));
}

TEST_F(CommandBufferTest, FormatSupportIsSettableAndResetWithTheProcess) {
    EXPECT_TRUE(RenderTexture::SupportsRenderTextureFormat(RenderTextureFormat::RGB111110Float));
    RenderTexture::SetRenderTextureFormatSupported(RenderTextureFormat::RGB111110Float, false);
    EXPECT_FALSE(RenderTexture::SupportsRenderTextureFormat(RenderTextureFormat::RGB111110Float));
    // Switching off one format must leave the answer for the others alone.
    EXPECT_TRUE(RenderTexture::SupportsRenderTextureFormat(RenderTextureFormat::DefaultHDR));
    Vorex::Testing::FreshProcess();
    EXPECT_TRUE(RenderTexture::SupportsRenderTextureFormat(RenderTextureFormat::RGB111110Float));
}

// Compute parameters reach the shader only when the list runs; dispatches are kept with their groups; bad input
// records nothing.
TEST_F(CommandBufferTest, ComputeParametersBindWhenTheListRunsAndBadCallsRecordNothing) {
    auto shader = std::make_shared<ComputeShader>("CS");
    auto buffer = std::make_shared<ComputeBuffer>(4, 4, ComputeBufferType::Default);
    auto texture = Solid(2, 2, 0);
    const int v = Shader::PropertyToID("_V"), t = Shader::PropertyToID("_T"), b = Shader::PropertyToID("_B");
    CommandBuffer cmd("compute");
    cmd.SetComputeVectorParam(shader, v, {1, 2, 3, 4});
    cmd.SetComputeTextureParam(shader, 1, t, RenderTargetIdentifier(std::static_pointer_cast<Texture2D>(texture)));
    cmd.SetComputeBufferParam(shader, 1, b, buffer);
    cmd.DispatchCompute(shader, 1, 3, 2, 1);
    // Nothing is bound yet under this id, and the getter's result tests as false in that case,
    // which tells unset from a vector of zeros.
    EXPECT_FALSE(shader->GetVector(v));
    EXPECT_TRUE(cmd.Execute());
    EXPECT_EQ(shader->GetVector(v), (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(shader->GetTexture(1, t), texture);
    EXPECT_EQ(shader->GetBuffer(1, b), buffer);
    // Textures and buffers are bound per index, here 1, so index 0 must stay empty. The vector
    // parameter takes no index and belongs to the shader as a whole.
    EXPECT_FALSE(shader->GetTexture(0, t));
    const auto& dispatch = cmd.Commands().back();
    EXPECT_EQ(dispatch.kind, RenderCommandKind::DispatchCompute);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments. The index given to the dispatch is stored in the command's pass field.
    EXPECT_EQ((std::array{dispatch.pass, dispatch.groupsX, dispatch.groupsY, dispatch.groupsZ}),
              (std::array{1, 3, 2, 1}));

    EXPECT_THROW(cmd.DispatchCompute(nullptr, 0, 1, 1, 1), std::invalid_argument);
    EXPECT_THROW(cmd.DispatchCompute(shader, 0, 0, 1, 1), std::invalid_argument);
    EXPECT_THROW(cmd.SetComputeBufferParam(shader, 0, b, nullptr), std::invalid_argument);
    // Three parameters and one dispatch were recorded; the null shader, the group count of zero
    // and the null buffer have to be refused before a command is added.
    EXPECT_EQ(cmd.Commands().size(), 4u);
}

} // namespace
