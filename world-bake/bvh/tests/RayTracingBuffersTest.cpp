// The bake's GPU buffers: element counts, strides, bytes and bindings of the hierarchy's buffers; every setter
// releasing the buffer it replaces; the camera constants; the segment-box test in both directions; and the record
// layouts read back by numpy from dumped buffers.
#include "world-bake/bvh/RayTracingBuffers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Gizmos.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"
#include "world-bake/bvh/CustomAccelerationStructureAsset.h"
#include "world-bake/bvh/tests/BvhScenes.h"

using namespace PVS;
using namespace BvhTest;
using Platform::Matrix4x4;

namespace {

// Shader and ShaderGlobals getters take integer ids, so the tests turn names into ids here. A name
// must match the bound one exactly, since a different spelling gives a different id.
int Id(const char* name) {
    return Platform::Shader::PropertyToID(name);
}

// Compares size first and bytes last: && stops at the first failure, so memcmp runs only once the
// words are known to cover the records. The words may be longer, because storage is rounded up to
// whole 32-bit words. The match is bitwise, so 0.0f and -0.0f would count as different.
template <class T> bool HoldsBytes(const Platform::ComputeBuffer& buffer, const std::vector<T>& records) {
    const auto words = buffer.Words();
    return buffer.Stride() == static_cast<int>(sizeof(T)) && buffer.Count() == static_cast<int>(records.size()) &&
           words.size_bytes() >= records.size() * sizeof(T) &&
           std::memcmp(words.data(), records.data(), records.size() * sizeof(T)) == 0;
}

Flat SmallScene() {
    // The fixed seed gives the same number sequence on each run, so a failure can be repeated.
    std::mt19937 rng(4);
    std::vector<BVHInputMesh> inputs;
    // The translations put the six instances at x = 0, 4, 8 up to 20. Tests below expect 6
    // instances and 12 sub-geometries, two per instance, so changing the loop or the mesh
    // arguments means changing those numbers too.
    for (int i = 0; i < 6; ++i)
        inputs.push_back(Instance(SoupMesh(rng, 30, 3, 2), Matrix4x4::Translate({i * 4.0f, 0, 0})));
    return Build(inputs);
}

// For the tests that touch process-wide state such as ShaderGlobals and the Gizmos command list.
// The debug view test counts commands without clearing first, so it relies on starting with an
// empty list. The tests of plain buffers and of the segment-box function use TEST instead.
class BakeBuffersTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

} // namespace

TEST_F(BakeBuffersTest, HierarchyBuffersHoldTheListsAndAreBound) {
    const Flat f = SmallScene();
    Platform::ComputeShader shader;
    // Compute shader bindings are kept per kernel, so the lookups below must pass the same index
    // that Build was given.
    const int kernel = shader.FindKernel("TraceRays");
    CustomAccelerationStructure bvh;
    bvh.Build(shader, kernel, f.top, f.bottom, f.instances, f.geometries, f.triangles, f.vertices, nullptr);
    // Held by reference, so the checks after the rebuild and after Dispose read the current
    // members and not a snapshot.
    const auto& b = bvh.Buffers();
    EXPECT_TRUE(HoldsBytes(*b.m_TopNodeBuffer, f.top));
    EXPECT_TRUE(HoldsBytes(*b.m_BottomNodeBuffer, f.bottom));
    EXPECT_TRUE(HoldsBytes(*b.m_InstanceBuffer, f.instances));
    EXPECT_TRUE(HoldsBytes(*b.m_GeometryBuffer, f.geometries));
    EXPECT_TRUE(HoldsBytes(*b.m_IndexBuffer, f.triangles));
    EXPECT_TRUE(HoldsBytes(*b.m_VertexBuffer, f.vertices));
    const std::pair<const char*, std::shared_ptr<Platform::ComputeBuffer>> bound[] = {
        {"_TopBvhNodeBuffer", b.m_TopNodeBuffer}, {"_BottomBvhNodeBuffer", b.m_BottomNodeBuffer},
        {"_InstanceBuffer", b.m_InstanceBuffer},  {"_GeometryBuffer", b.m_GeometryBuffer},
        {"_IndexBuffer", b.m_IndexBuffer},        {"_VertexBuffer", b.m_VertexBuffer}};
    // Compares shared pointers, so the shader must hold the very same buffer object; an equal copy
    // would fail.
    for (const auto& [name, buffer] : bound)
        EXPECT_EQ(shader.GetBuffer(kernel, Id(name)), buffer) << name;
    EXPECT_EQ(shader.GetInt(Id("_InstanceCount")), 6);
    EXPECT_EQ(shader.GetInt(Id("_GeometryCount")), 12);

    // A rebuild releases every earlier buffer; Dispose releases the rest once.
    const auto oldTop = b.m_TopNodeBuffer, oldVertices = b.m_VertexBuffer;
    // Forty copies of one instance make this list's length differ from the earlier 6, so a count
    // left over from the first Build would show up.
    std::vector<GeometryInstance> manyInstances(40, f.instances[0]);
    bvh.Build(shader, kernel, f.top, f.bottom, manyInstances, f.geometries, {}, f.vertices, nullptr);
    // The old buffers can still be asked for their state because oldTop and oldVertices are shared
    // pointer copies that keep the objects alive after the members were replaced. Released means
    // that IsValid is false, not that the object is gone.
    EXPECT_FALSE(oldTop->IsValid());
    EXPECT_FALSE(oldVertices->IsValid());
    EXPECT_EQ(b.m_InstanceBuffer->Count(), 40); // each buffer sized by its own list
    EXPECT_EQ(b.m_IndexBuffer->Count(), 1);     // an empty list still binds a buffer
    EXPECT_EQ(shader.GetInt(Id("_InstanceCount")), 40);
    const auto top = b.m_TopNodeBuffer;
    bvh.Dispose();
    EXPECT_FALSE(top->IsValid());
    EXPECT_EQ(b.m_TopNodeBuffer, nullptr);
    // The pointers are already null here, so this second call must cope with having nothing to
    // release.
    bvh.Dispose();
}

// The hierarchy's buffers are made holding their records (the storage written once, not zeroed first): the
// bytes given, then zeros to the end, the rounding word included; never more bytes than the buffer holds.
TEST(ComputeBufferInitialBytes, HoldsTheBytesThenZeros) {
    const std::vector<unsigned char> seven = {1, 2, 3, 4, 5, 6, 7};
    // Three elements of 3 bytes make 9 bytes. Seven are given, so two more inside the buffer and
    // the three rounding bytes must come out as zero.
    const Platform::ComputeBuffer full(3, 3, Platform::ComputeBufferType::Default, std::as_bytes(std::span(seven)));
    // An assertion that stops the test, since the memcpy below reads 12 bytes and would overrun a
    // shorter storage.
    ASSERT_EQ(full.Words().size(), 3u); // 9 bytes round up to 3 words
    std::vector<unsigned char> held(12);
    std::memcpy(held.data(), full.Words().data(), held.size());
    EXPECT_EQ(held, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0}));
    // An empty span and no span at all must give the same result: 5 elements of 8 bytes are 40
    // bytes, or 10 zero words.
    for (const auto& buffer : {Platform::ComputeBuffer(5, 8, Platform::ComputeBufferType::Default, {}),
                               Platform::ComputeBuffer(5, 8, Platform::ComputeBufferType::Default)})
        EXPECT_EQ(std::count(buffer.Words().begin(), buffer.Words().end(), 0u), 10);
    const std::vector<unsigned char> ten(10, 9);
    // Ten bytes would fit in the 12 bytes of rounded storage, but the limit is count times stride,
    // 9, so the constructor must refuse them.
    EXPECT_THROW(Platform::ComputeBuffer(3, 3, Platform::ComputeBufferType::Default, std::as_bytes(std::span(ten))),
                 std::invalid_argument);
}

// A replacing buffer releases the one it replaces and takes its storage when that is large enough: shrinking,
// same size, its own old words as the new bytes, then growing (fresh storage). A refused request releases nothing.
TEST(ComputeBufferInitialBytes, ReplacingReleasesAndReusesTheStorage) {
    // The returned span points into the caller's vector. Passing a temporary works because it
    // lives until the end of the full expression, which includes the constructor call; keeping the
    // span in a variable would leave it dangling.
    const auto bytes = [](const std::vector<std::uint32_t>& w) { return std::as_bytes(std::span(w)); };
    const auto type = Platform::ComputeBufferType::Default;
    Platform::ComputeBuffer first(4, 4, type, bytes({1, 2, 3, 4}));
    // The address is taken while first is still valid, as its words are empty once it is replaced.
    // The later checks compare against it to prove that the storage was handed on.
    const std::uint32_t* storage = first.Words().data();
    // A count of zero is refused. The check has to come before the release, or first would be lost
    // without a replacement.
    EXPECT_THROW(Platform::ComputeBuffer(0, 4, type, {}, first), std::invalid_argument);
    EXPECT_TRUE(first.IsValid());
    // One element of 8 bytes needs two of the four words. Only one word is given, so the old value
    // 2 in the second word must be overwritten with zero.
    Platform::ComputeBuffer smaller(1, 8, type, bytes({7}), first);
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(first.Words().empty());
    EXPECT_EQ(smaller.Words().data(), storage);
    EXPECT_EQ(std::vector<std::uint32_t>(smaller.Words().begin(), smaller.Words().end()),
              (std::vector<std::uint32_t>{7, 0}));
    // Source and destination are the same memory here: the new bytes are the words of the buffer
    // being replaced, so they must survive the handover. The request is for 16 bytes, which fits
    // although smaller showed only 8, because the storage still has the capacity it had in first.
    // The old 3 and 4 in the tail must be zeroed.
    Platform::ComputeBuffer same(4, 4, type, std::as_bytes(smaller.Words()), smaller);
    EXPECT_EQ(same.Words().data(), storage);
    EXPECT_EQ(std::vector<std::uint32_t>(same.Words().begin(), same.Words().end()),
              (std::vector<std::uint32_t>{7, 0, 0, 0}));
    // 24 bytes no longer fit in the 16 available, so new storage is needed. Five words are given
    // and the sixth is zero.
    Platform::ComputeBuffer larger(3, 8, type, bytes({5, 6, 7, 8, 9}), same);
    EXPECT_FALSE(same.IsValid());
    EXPECT_EQ(std::vector<std::uint32_t>(larger.Words().begin(), larger.Words().end()),
              (std::vector<std::uint32_t>{5, 6, 7, 8, 9, 0}));
}

TEST_F(BakeBuffersTest, EverySetterReleasesWhatItReplaces) {
    Platform::ComputeShader compute;
    Platform::RayTracingShader tracing;
    const int kernel = compute.FindKernel("Bake");
    RayTracingBakeCommonBuffers buffers;
    const std::vector<float> randoms = {0.5f, 0.25f, 0.125f};
    const std::vector<AABB> boxes = {{{0, 0, 0}, {1, 1, 1}}, {{-1, -2, -3}, {4, 5, 6}}};

    buffers.SetRayAndResultBuffer(4, 3, compute, kernel);
    // Copies of the shared pointers, needed later to see that the second call released these two
    // buffers.
    const auto rays = buffers.m_CustomRayBuffer, results = buffers.m_BakeResultBuffer;
    EXPECT_EQ(rays->Count(), 12);
    // A ray is two three-float vectors with one float after each: 12 + 4 + 12 + 4 = 32 bytes. A
    // result is a single 4-byte word.
    EXPECT_EQ(rays->Stride(), 32);
    EXPECT_EQ(results->Count(), 12);
    EXPECT_EQ(results->Stride(), 4);
    EXPECT_EQ(compute.GetBuffer(kernel, Id("_CustomRayArray")), rays);
    EXPECT_EQ(compute.GetBuffer(kernel, Id("_BakeResultBuffer")), results);
    buffers.SetRayAndResultBuffer(2, 2, compute, kernel);
    EXPECT_FALSE(rays->IsValid());
    EXPECT_FALSE(results->IsValid());
    EXPECT_EQ(buffers.m_CustomRayBuffer->Count(), 4);
    // 2^20 times 2^20 is 2^40, too large for a 32-bit element count. The product must be checked
    // before it is narrowed and before anything is released, so the ray buffer from the previous
    // call stays valid.
    EXPECT_THROW(buffers.SetRayAndResultBuffer(1 << 20, 1 << 20, compute, kernel), std::invalid_argument);
    EXPECT_TRUE(buffers.m_CustomRayBuffer->IsValid());

    // The ray tracing overload keeps its pair in separate members and binds them under separate
    // names ending in _DX12, unlike the setters in the table below, where both overloads share one
    // member.
    buffers.SetRayAndResultBuffer(8, 8, tracing);
    EXPECT_EQ(tracing.GetBuffer(Id("_CustomRayArray_DX12")), buffers.m_CustomRayBuffer_DX12);
    EXPECT_EQ(tracing.GetBuffer(Id("_BakeResultBuffer_DX12")), buffers.m_BakeResultBuffer_DX12);
    EXPECT_EQ(buffers.m_CustomRayBuffer_DX12->Count(), 64);

    struct Setter {
        const char* property;
        // A pointer to member and not a buffer pointer, so the loop can read the slot again after
        // each call and see the new buffer.
        std::shared_ptr<Platform::ComputeBuffer> RayTracingBakeCommonBuffers::*slot;
        std::function<void()> onCompute, onTracing;
        int count, stride;
    };
    // The lambdas capture the shaders, the lists and the buffers by reference, so they may run
    // only while these locals exist. The last two numbers are the expected count and stride: a
    // float is 4 bytes, and a box is two three-float vectors, 24 bytes.
    const Setter setters[] = {
        {"_RandomNumbers", &RayTracingBakeCommonBuffers::m_RandNumberBuffer,
         [&] { buffers.SetRandomNumberBuffer(randoms, compute, kernel); },
         [&] { buffers.SetRandomNumberBuffer(randoms, tracing); }, 3, 4},
        {"_CellBounds", &RayTracingBakeCommonBuffers::m_CellBoundsBuffer,
         [&] { buffers.SetCellBoundsBuffer(boxes, compute, kernel); },
         [&] { buffers.SetCellBoundsBuffer(boxes, tracing); }, 2, 24},
        {"_MeshBounds", &RayTracingBakeCommonBuffers::m_MeshBoundsBuffer,
         [&] { buffers.SetMeshBoundsBuffer(boxes, compute, kernel); },
         [&] { buffers.SetMeshBoundsBuffer(boxes, tracing); }, 2, 24},
    };
    for (const Setter& s : setters) {
        s.onCompute();
        const auto first = buffers.*s.slot;
        EXPECT_EQ(first->Count(), s.count) << s.property;
        EXPECT_EQ(first->Stride(), s.stride) << s.property;
        EXPECT_EQ(compute.GetBuffer(kernel, Id(s.property)), first) << s.property;
        // Both overloads write the same slot, so setting the ray tracing shader's buffer must
        // release the one just bound to the compute shader.
        s.onTracing();
        EXPECT_FALSE(first->IsValid()) << s.property;
        EXPECT_EQ(tracing.GetBuffer(Id(s.property)), buffers.*s.slot) << s.property;
    }
    // Two boxes of 24 bytes each make 48. This reads the buffer left by the ray tracing overload,
    // the last to run in the loop.
    EXPECT_EQ(std::memcmp(buffers.m_CellBoundsBuffer->Words().data(), boxes.data(), 48), 0);

    const auto cells = buffers.m_CellBoundsBuffer;
    buffers.Dispose();
    EXPECT_FALSE(cells->IsValid());
    EXPECT_EQ(buffers.m_CustomRayBuffer, nullptr);
    buffers.Dispose();
}

TEST_F(BakeBuffersTest, SetupCameraPublishesTheInverseViewProjection) {
    Platform::Engine engine;
    auto object = Platform::SceneObject::Create("camera");
    object->GetTransform()->SetPosition({3, 4, 5});
    auto camera = object->AddComponent<Platform::Camera>();
    // A far distance picked for the test, so that the global read back below can be traced to this
    // camera.
    camera->SetFarClipPlane(250);
    PVSRayTracing::SetupCamera(*camera);
    // The position is published as a point, with w = 1.
    EXPECT_EQ(Platform::ShaderGlobals::GetVector(Id("_CustomWorldSpaceCameraPos")), (Platform::Vector4{3, 4, 5, 1}));
    EXPECT_EQ(Platform::ShaderGlobals::GetFloat(Id("_CustomCameraFarDistance")), 250.0f);
    const auto inv = Platform::ShaderGlobals::GetMatrix(Id("_CustomInvCameraViewProj"));
    ASSERT_TRUE(inv);
    // The test builds the forward matrix itself and checks that its product with the published
    // inverse is the identity, which avoids comparing the inverse element by element. The flag
    // passed here must agree with the one SetupCamera uses, or the product would not be the
    // identity.
    const Matrix4x4 viewProj =
        Platform::Camera::GPUProjectionMatrix(camera->ProjectionMatrix(), false) * camera->WorldToCameraMatrix();
    const Matrix4x4 product = viewProj * *inv;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.At(r, c), r == c ? 1 : 0, 1e-4) << r << "," << c;
    // The GPU form maps the near plane to depth 0: a point on it, through the inverse, comes back.
    const Platform::Vector4 nearCentre = *inv * Platform::Vector4{0, 0, 0, 1};
    // The inverse gives homogeneous coordinates, so z must be divided by w. The camera stands at z
    // = 5 without rotation and looks along +z, so the centre of the near plane lies at 5 plus the
    // near distance.
    EXPECT_NEAR(nearCentre.z / nearCentre.w, 5 + camera->NearClipPlane(), 1e-3);
}

TEST(RayInsectAABB, SegmentsInEitherDirection) {
    // The box spans x from 4 to 6, and y and z from -1 to 1; the cases are laid out around these
    // limits.
    const Platform::Vector3 lo{4, -1, -1}, hi{6, 1, 1};
    struct Case {
        Platform::Vector3 p0, p1;
        bool hits;
    };
    // The near misses have a bounding range that overlaps the box on each axis, so testing axes
    // one by one is not enough. From (10, 13) to (0, -1), y is 7.4 at x = 6 and 4.6 at x = 4,
    // above the box top at 1. From (10, 3) to (0, -3), y is 0 at x = 5, inside. The corner case
    // shows that touching counts as a hit, and the zero-length ones have no direction to divide
    // by.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, true},         {{10, 0, 0}, {0, 0, 0}, true},
        {{10, 13, 0}, {0, -1, 0}, false},      // both components negative, passes beside the box
        {{10, 0, 0}, {0, 10, 0}, false},       // negative x, passes beside
        {{0, 10, 0}, {10, 0, 0}, false},       // negative y, passes beside
        {{10, 3, 0.5f}, {0, -3, -0.5f}, true}, // negative everywhere, through the box
        {{0, 0, 0}, {3.9f, 0, 0}, false},      // stops short
        {{10, 0, 0}, {6.1f, 0, 0}, false},     // stops short, coming back
        {{5, 0, 0}, {5, 0, 0}, true},          // zero length inside
        {{6, 1, 1}, {6, 1, 1}, true},          // zero length on a corner
        {{7, 0, 0}, {7, 0, 0}, false},         // zero length outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomRayTracing::RayInsectAABB(c.p0, c.p1, lo, hi), c.hits)
            << c.p0.x << "," << c.p0.y << " -> " << c.p1.x << "," << c.p1.y;
}

TEST_F(BakeBuffersTest, NumpyReadsTheDumpedRecords) {
    const Flat f = SmallScene();
    Platform::ComputeShader shader;
    CustomAccelerationStructure bvh;
    // Bindings are not looked at in this test, only the stored bytes, so kernel index 0 is used
    // without a lookup.
    bvh.Build(shader, 0, f.top, f.bottom, f.instances, f.geometries, f.triangles, f.vertices, nullptr);
    RayTracingBakeCommonBuffers common;
    // Makes two ray records and leaves them unwritten; the expected rays below are therefore
    // default ones with zero limits.
    common.SetRayAndResultBuffer(2, 1, shader, 0);
    const std::vector<AABB> boxes = {{{0.5f, -2, 3}, {7, 8.25f, 9}}};
    common.SetCellBoundsBuffer(boxes, shader, 0);

    Vorex::Testing::TempFolder folder;
    // Writes count times stride bytes and not the whole word storage, so rounding bytes cannot add
    // a partial record to the file. The factors are widened before the multiplication. The stream
    // closes when the lambda returns, so the file is complete before the script starts.
    const auto dump = [&](const char* name, const Platform::ComputeBuffer& b) {
        std::ofstream out(std::filesystem::path(folder.Path()) / (std::string(name) + ".bin"), std::ios::binary);
        out.write(
            reinterpret_cast<const char*>(b.Words().data()),
            static_cast<std::streamsize>(static_cast<std::size_t>(b.Count()) * static_cast<std::size_t>(b.Stride())));
    };
    const auto& b = bvh.Buffers();
    dump("top", *b.m_TopNodeBuffer);
    dump("bottom", *b.m_BottomNodeBuffer);
    dump("instances", *b.m_InstanceBuffer);
    dump("geometries", *b.m_GeometryBuffer);
    dump("triangles", *b.m_IndexBuffer);
    dump("vertices", *b.m_VertexBuffer);
    dump("rays", *common.m_CustomRayBuffer);
    dump("bounds", *common.m_CellBoundsBuffer);

    // The expected values from the C++ records, field by field (not from their bytes).
    std::string json = "{";
    // Nine significant digits are enough to read a 32-bit float back exactly. A finite value takes
    // at most 15 characters, such as -1.17549435e-38, so 128 is ample for three.
    const auto v3 = [](Platform::Vector3 v) {
        char t[128];
        std::snprintf(t, sizeof t, "[%.9g,%.9g,%.9g]", v.x, v.y, v.z);
        return std::string(t);
    };
    // Writes the 16 floats in the order of the matrix's own array, so a row and column mix-up
    // between the C++ layout and the reader would show.
    const auto m16 = [](const Matrix4x4& m) {
        std::string t = "[";
        for (int i = 0; i < 16; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "%s%.9g", i ? "," : "", m.m[static_cast<std::size_t>(i)]);
            t += n;
        }
        return t + "]";
    };
    // The text starts as a single brace, so a size above 1 means that a list came before and a
    // comma is due. The row callback must return a std::string, since the separator in front of it
    // is a plain character pointer and two of those cannot be added.
    const auto list = [&json](const char* name, auto& records, auto row) {
        json += std::string(json.size() > 1 ? "," : "") + "\"" + name + "\":[";
        for (std::size_t i = 0; i < records.size(); ++i)
            json += (i ? "," : "") + row(records[i]);
        json += "]";
    };
    // Serves both node types: they share bounds and children, and differ in the names of the start
    // and count fields, which the caller passes along with their values.
    const auto node = [&](const auto& n, const char* start, const char* count, int s, int c) {
        return "{\"Min\":" + v3(n.Bounds.Min) + ",\"Max\":" + v3(n.Bounds.Max) +
               ",\"NodeLeft\":" + std::to_string(n.NodeLeft) + ",\"NodeRight\":" + std::to_string(n.NodeRight) + ",\"" +
               start + "\":" + std::to_string(s) + ",\"" + count + "\":" + std::to_string(c) + "}";
    };
    list("top", f.top, [&](const TopBvhNode& n) {
        return node(n, "InstanceStart", "InstanceCount", n.InstanceStart, n.InstanceCount);
    });
    list("bottom", f.bottom,
         [&](const BottomBvhNode& n) { return node(n, "TriStart", "TriCount", n.TriStart, n.TriCount); });
    list("instances", f.instances, [&](const GeometryInstance& g) {
        return "{\"Min\":" + v3(g.Bounds.Min) + ",\"Max\":" + v3(g.Bounds.Max) +
               ",\"LocalToWorldMatrix\":" + m16(g.LocalToWorldMatrix) +
               ",\"WorldToLocalMatrix\":" + m16(g.WorldToLocalMatrix) +
               ",\"SubGeomStart\":" + std::to_string(g.SubGeomStart) +
               ",\"SubGeomCount\":" + std::to_string(g.SubGeomCount) + "}";
    });
    list("geometries", f.geometries, [](const SubGeometry& g) {
        return "{\"NodeStart\":" + std::to_string(g.NodeStart) + ",\"NodeCount\":" + std::to_string(g.NodeCount) + "}";
    });
    list("triangles", f.triangles, [](const Int3& t) {
        return "{\"Index\":[" + std::to_string(t.x) + "," + std::to_string(t.y) + "," + std::to_string(t.z) + "]}";
    });
    list("vertices", f.vertices, [&](const Platform::Vector3& v) { return "{\"Position\":" + v3(v) + "}"; });
    // Stands in for the ray buffer's two unwritten records, so its length must match the 2 by 1
    // passed to SetRayAndResultBuffer.
    const std::vector<CustomRay> rays(2);
    list("rays", rays, [&](const CustomRay& r) {
        return "{\"Origin\":" + v3(r.Origin) + ",\"TMin\":0,\"Direction\":" + v3(r.Direction) + ",\"TMax\":0}";
    });
    list("bounds", boxes, [&](const AABB& a) { return "{\"Min\":" + v3(a.Min) + ",\"Max\":" + v3(a.Max) + "}"; });
    json += "}";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script reads it.
    std::ofstream(std::filesystem::path(folder.Path()) / "expected.json") << json;

    // Debian's interpreter, where python3-numpy is installed.
    const std::string command = "/usr/bin/python3 " +
                                Vorex::Testing::SourceFile("world-bake/bvh/tests/bvh_records.py").string() + " " +
                                folder.Path();
    // A nonzero status covers both a script that reports a mismatch and an interpreter that cannot
    // be started; the command is printed so it can be run by hand. The temporary folder lives
    // until the end of the test, past this call.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(BakeBuffersTest, AssetDebugViewDrawsTheChosenLevels) {
    std::vector<BVHInputMesh> row;
    const auto box = BoxMesh({0, 0, 0}, {1, 1, 1});
    for (int i = 0; i < 8; ++i)
        row.push_back(Instance(box, Matrix4x4::Translate({10.0f * i, 0, 0})));
    const Flat f = Build(row);
    CustomAccelerationStructureAsset asset;
    asset.m_TopBvhNodes = f.top;
    asset.m_BottomBvhNode = f.bottom;
    asset.m_Geometries = f.geometries;
    asset.m_GeometryInstances = f.instances;
    asset.m_Triangles = f.triangles;
    asset.m_Vertices = f.vertices;
    // Reads the command list afresh on each call, so the same lambda works after a Clear. Kind and
    // colour together tell the drawn things apart.
    const auto count = [](Platform::GizmoKind kind, Platform::Color color) {
        return std::count_if(Platform::Gizmos::Commands().begin(), Platform::Gizmos::Commands().end(),
                             [&](const Platform::GizmoCommand& c) { return c.kind == kind && c.color == color; });
    };
    const Platform::Color blue{0, 0, 1, 1}, green{0, 1, 0, 1}, red{1, 0, 0, 1}, cyan{0, 1, 1, 1};
    // A negative left child marks a leaf, so the expected number comes from the tree itself and
    // does not depend on how the builder split the eight boxes.
    const auto leaves = std::count_if(f.top.begin(), f.top.end(), [](const TopBvhNode& n) { return n.NodeLeft < 0; });
    // With a single node the root would itself be a leaf, and the leaf filter would have nothing
    // to leave out.
    ASSERT_GT(f.top.size(), 1u);

    CustomBvhDisplay leavesOnly;
    leavesOnly.gizmoShowTop = leavesOnly.gizmoShowNode = leavesOnly.gizmoShowOnlyLeafNode = true;
    asset.DrwaGizmo(leavesOnly);
    EXPECT_EQ(count(Platform::GizmoKind::WireCube, green), leaves);
    // The total equals the number of leaves, so no inner node or other shape was drawn in another
    // colour.
    EXPECT_EQ(Platform::Gizmos::Commands().size(), static_cast<std::size_t>(leaves));
    // The drawing colour must be back to white afterwards, or later gizmos would inherit the last
    // one used.
    EXPECT_EQ(Platform::Gizmos::GetColor(), (Platform::Color{1, 1, 1, 1}));

    Platform::Gizmos::Clear();
    // The depth and geometry index are left at their defaults, so the first sub-geometry is shown
    // and both trees stop at their root.
    CustomBvhDisplay rootAndTriangles;
    rootAndTriangles.gizmoShowTop = rootAndTriangles.gizmoShowNode = true;
    rootAndTriangles.gizmoShowBottom = rootAndTriangles.gizmoShowTriangle = rootAndTriangles.gizmoShowInstance = true;
    asset.DrwaGizmo(rootAndTriangles);
    EXPECT_EQ(count(Platform::GizmoKind::WireCube, blue), 2);  // the top root and the bottom root (depth 0)
    EXPECT_EQ(count(Platform::GizmoKind::Line, red), 36);      // 12 triangles of the box, three edges each
    EXPECT_EQ(count(Platform::GizmoKind::WireCube, green), 8); // the instances
    EXPECT_EQ(count(Platform::GizmoKind::WireCube, cyan), 0);

    // A damaged asset whose root names itself as a child still ends; an index past the sub-geometries draws none.
    Platform::Gizmos::Clear();
    asset.m_TopBvhNodes = {TopBvhNode{{{0, 0, 0}, {1, 1, 1}}, 0, 7, 0, 0}};
    rootAndTriangles.gizmoGeometyIndex = 5;
    rootAndTriangles.gizmoShowInstance = false;
    asset.DrwaGizmo(rootAndTriangles);
    // One box and not two: the root is drawn once despite its link to itself, and geometry index 5
    // selects no bottom tree to add a second blue root.
    EXPECT_EQ(count(Platform::GizmoKind::WireCube, blue), 1);

    PVSRayTracingUpdate rays;
    // With two rays per row, MinLine 1 skips indices 0 and 1. Row 1 holds indices 2 and 3, and row
    // 2 would start at index 4, past the four rays, so two lines are expected.
    rays.ScreenWidth = 2;
    rays.MinLine = 1;
    rays.MaxLine = 3; // the last row is past the rays: not drawn
    rays.OutputRay = {CustomRay{}, CustomRay{}, CustomRay{{1, 2, 3}, 2, {0, 0, 1}, 9}, CustomRay{}};
    Platform::Gizmos::Clear();
    rays.OnDrawGizmos();
    // Stops the test on a wrong count, because the next checks index into the list.
    ASSERT_EQ(Platform::Gizmos::Commands().size(), 2u);
    EXPECT_EQ(Platform::Gizmos::Commands()[0].a, (Vector3{1, 2, 3}));
    // The first line belongs to the ray at index 2 and runs from z = 3 to z = 5, two units along
    // +z, so the 9 in the ray's last field is not the drawn length.
    EXPECT_EQ(Platform::Gizmos::Commands()[0].b, (Vector3{1, 2, 5}));
}
