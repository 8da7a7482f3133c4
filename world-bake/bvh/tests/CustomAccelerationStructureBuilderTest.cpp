// The two-level hierarchy: the split rules (small sets are leaves, one-item sides and thin axes are never split),
// gathering (a shared mesh once, material counts selecting sub-meshes), bad input that is skipped or fails the
// whole build without touching the outputs, and on random scenes the structural invariants and nearest hits that
// equal a brute-force reference (walked over the flat arrays and over the walk-side copy), built on the real ten
// worker threads.
#include "world-bake/bvh/CustomAccelerationStructureBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/SourceTree.h"
#include "world-bake/bvh/tests/BvhWalk.h"

using namespace PVS;
using namespace BvhTest;
using Platform::LogLevel;
using Platform::Matrix4x4;

namespace {

// An instance of the unit box placed by its world box alone (the matrix is not read by the top tree).
BVHInputMesh BoxAt(const std::shared_ptr<Platform::Mesh>& mesh, Vector3 lo, Vector3 hi) {
    return {mesh, 0, 1, {lo, hi}, Matrix4x4::Translate(lo)};
}

bool Contains(const AABB& outer, const AABB& inner) {
    return outer.Min.x <= inner.Min.x && outer.Min.y <= inner.Min.y && outer.Min.z <= inner.Min.z &&
           outer.Max.x >= inner.Max.x && outer.Max.y >= inner.Max.y && outer.Max.z >= inner.Max.z;
}

AABB TriangleBox(const Flat& f, const Int3& t) {
    AABB b{f.vertices[static_cast<std::size_t>(t.x)], f.vertices[static_cast<std::size_t>(t.x)]};
    for (int i : {t.y, t.z}) {
        const Vector3 v = f.vertices[static_cast<std::size_t>(i)];
        b.Min = {std::min(b.Min.x, v.x), std::min(b.Min.y, v.y), std::min(b.Min.z, v.z)};
        b.Max = {std::max(b.Max.x, v.x), std::max(b.Max.y, v.y), std::max(b.Max.z, v.z)};
    }
    return b;
}

// Every structural promise of the flat arrays, for the inputs they were built from.
void ExpectSound(const Flat& f, const std::vector<BVHInputMesh>& inputs) {
    ASSERT_FALSE(f.top.empty());
    // Top: pre-order with children after their parent, leaves owning contiguous instance ranges that cover all.
    std::vector<int> instanceOwners(f.instances.size(), 0);
    for (std::size_t i = 0; i < f.top.size(); ++i) {
        const auto& n = f.top[i];
        if (n.NodeLeft < 0) {
            EXPECT_EQ(n.NodeRight, -1);
            for (int k = n.InstanceStart; k < n.InstanceStart + n.InstanceCount; ++k) {
                ++instanceOwners[static_cast<std::size_t>(k)];
                EXPECT_TRUE(Contains(n.Bounds, f.instances[static_cast<std::size_t>(k)].Bounds));
            }
        } else {
            EXPECT_EQ(n.NodeLeft, static_cast<int>(i) + 1);
            EXPECT_GT(n.NodeRight, n.NodeLeft);
            EXPECT_EQ(n.InstanceCount, 0);
            for (int c : {n.NodeLeft, n.NodeRight})
                EXPECT_TRUE(Contains(n.Bounds, f.top[static_cast<std::size_t>(c)].Bounds));
        }
    }
    EXPECT_EQ(f.instances.size(), inputs.size());
    for (int owners : instanceOwners)
        EXPECT_EQ(owners, 1);

    // Bottom: each sub-geometry's nodes form its own tree; every triangle of the sub-mesh is in exactly one leaf.
    std::vector<int> triangleOwners(f.triangles.size(), 0);
    for (const auto& g : f.geometries) {
        for (int i = g.NodeStart; i < g.NodeStart + g.NodeCount; ++i) {
            const auto& n = f.bottom[static_cast<std::size_t>(i)];
            if (n.NodeLeft < 0) {
                for (int t = n.TriStart; t < n.TriStart + n.TriCount; ++t) {
                    ++triangleOwners[static_cast<std::size_t>(t)];
                    EXPECT_TRUE(Contains(n.Bounds, TriangleBox(f, f.triangles[static_cast<std::size_t>(t)])));
                }
            } else {
                EXPECT_EQ(n.TriCount, 0);
                for (int c : {n.NodeLeft, n.NodeRight}) {
                    EXPECT_GT(c, i);
                    EXPECT_LT(c, g.NodeStart + g.NodeCount);
                    EXPECT_TRUE(Contains(n.Bounds, f.bottom[static_cast<std::size_t>(c)].Bounds));
                }
            }
        }
    }
    for (int owners : triangleOwners)
        EXPECT_EQ(owners, 1);

    // Per distinct mesh: its sub-meshes' triangles, shifted to its vertices, are the leaves' triangles.
    std::map<const Platform::Mesh*, int> firstSubGeom;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        firstSubGeom.emplace(inputs[i].m_RefMesh.get(), -1);
    std::size_t vertexCount = 0;
    for (const auto& [mesh, unused] : firstSubGeom)
        vertexCount += mesh->vertices.size();
    EXPECT_EQ(f.vertices.size(), vertexCount);
    std::size_t triangleCount = 0;
    for (const auto& [mesh, unused] : firstSubGeom)
        triangleCount += mesh->GetTriangles().size() / 3;
    EXPECT_EQ(f.triangles.size(), triangleCount);
}

void ExpectNearestHitsAgree(const Flat& f, const std::vector<BVHInputMesh>& inputs, unsigned seed, int rays,
                            float sceneSize) {
    const WalkTree walk = MakeWalk(f);
    // Both walks against the reference, to the last bit.
    const auto agree = [&](Vector3 o, Vector3 d, const char* kind, int r) {
        const auto expected = NearestBruteForce(inputs, o, d, 1e30f);
        const auto flat = NearestFlat(f, o, d, 1e30f), walked = NearestWalk(walk, f, o, d, 1e30f);
        EXPECT_EQ(flat, expected) << kind << " ray " << r << " over the flat arrays";
        EXPECT_EQ(walked, expected) << kind << " ray " << r << " over the walk-side copy";
        return expected.has_value();
    };
    std::mt19937 rng(seed);
    // From anywhere around the scene towards a point inside it.
    std::uniform_real_distribution<float> pos(-0.2f * sceneSize, 1.2f * sceneSize), inside(0, sceneSize);
    int hits = 0;
    for (int r = 0; r < rays; ++r) {
        const Vector3 o{pos(rng), pos(rng), pos(rng)};
        const Vector3 d = Vector3{inside(rng), inside(rng) * 0.3f, inside(rng)} - o;
        hits += agree(o, d, "random", r);
        if (r % 5 == 4) {
            // Also one along an axis to the same point, either way, from beside it: zero components (signed
            // zeros too), whose slabs the walk takes as all or nothing.
            const Vector3 target = o + d;
            const float along = (r % 10 == 4 ? 1.0f : -1.0f) * sceneSize;
            const int axis = (r / 5) % 3;
            const Vector3 a{axis == 0 ? along : (r % 3 == 0 ? -0.0f : 0.0f), axis == 1 ? along : 0.0f,
                            axis == 2 ? along : (r % 7 == 0 ? -0.0f : 0.0f)};
            agree(target - a * 0.7f, a, "axis", r);
        }
    }
    EXPECT_GT(hits, rays / 5); // the rays really meet the scene
}

class BvhBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
    std::shared_ptr<Platform::Mesh> m_box = BoxMesh({0, 0, 0}, {1, 1, 1});
};

} // namespace

TEST_F(BvhBuilderTest, SplitRulesOfTheTopTree) {
    Platform::LogCapture log;
    // Three instances: one leaf, however far apart.
    Flat three = Build({BoxAt(m_box, {0, 0, 0}, {1, 1, 1}), BoxAt(m_box, {50, 0, 0}, {51, 1, 1}),
                        BoxAt(m_box, {100, 0, 0}, {101, 1, 1})});
    ASSERT_EQ(three.top.size(), 1u);
    EXPECT_EQ(three.top[0].InstanceCount, 3);
    EXPECT_EQ(three.top[0].NodeLeft, -1);
    EXPECT_TRUE(log.Has(LogLevel::Info, "build top tree, instace count = 3 "));
    EXPECT_TRUE(log.Has(LogLevel::Error, "CreateTopNodeLeaf: Leaf Node Instance Count = 3 "));

    // Four: three together and one far off. Only planes leaving the lone one aside lower the cost: none is taken.
    Flat four = Build({BoxAt(m_box, {0, 0, 0}, {1, 1, 1}), BoxAt(m_box, {0.1f, 0, 0}, {1.1f, 1, 1}),
                       BoxAt(m_box, {0.2f, 0, 0}, {1.2f, 1, 1}), BoxAt(m_box, {1000, 0, 0}, {1001, 1, 1})});
    ASSERT_EQ(four.top.size(), 1u);
    EXPECT_EQ(four.top[0].InstanceCount, 4);

    // Eight in a row: split, children after their parent, leaves in order.
    std::vector<BVHInputMesh> row;
    for (int i = 0; i < 8; ++i)
        row.push_back(BoxAt(m_box, {10.0f * i, 0, 0}, {10.0f * i + 1, 1, 1}));
    Flat split = Build(row);
    EXPECT_GT(split.top.size(), 1u);
    ExpectSound(split, row);
    EXPECT_EQ(split.top[0].Bounds.Min.x, 0);
    EXPECT_EQ(split.top[0].Bounds.Max.x, 71);

    // Twelve identical boxes cannot be split: one crowded leaf, logged with its text.
    log.Clear();
    std::vector<BVHInputMesh> pile(12, BoxAt(m_box, {0, 0, 0}, {1, 1, 1}));
    Flat crowded = Build(pile);
    ASSERT_EQ(crowded.top.size(), 1u);
    EXPECT_TRUE(
        log.Has(LogLevel::Error, "CreateTopNodeLeaf: Leaf Node Find More Than 4 Instances, Instance Count = 12 "));
}

TEST_F(BvhBuilderTest, ThinAxesAreNeverSplit) {
    struct Case {
        float spread;
        bool splits;
    };
    for (const Case c : {Case{0.0009f, false}, Case{0.9f, true}}) {
        std::vector<BVHInputMesh> slabs;
        for (int i = 0; i < 8; ++i) {
            const float x = c.spread * static_cast<float>(i) / 7;
            slabs.push_back(BoxAt(m_box, {x, 0, 0}, {x, 1, 1}));
        }
        const Flat f = Build(slabs);
        EXPECT_EQ(f.top.size() > 1, c.splits) << c.spread;
    }
}

TEST_F(BvhBuilderTest, SharedMeshIsGatheredOnceAndMaterialsSelectSubMeshes) {
    Platform::Engine engine;
    auto threeParts =
        MakeMesh("parts", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}});
    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
    std::vector<std::shared_ptr<Platform::SceneObject>> objects;
    const auto place = [&](const std::shared_ptr<Platform::Mesh>& mesh, Vector3 at, int materials) {
        auto object = Platform::SceneObject::Create("r" + std::to_string(objects.size()));
        object->GetTransform()->SetPosition(at);
        auto renderer = object->AddComponent<Platform::MeshRenderer>();
        renderer->SetSharedMaterials(
            std::vector<std::shared_ptr<Platform::Material>>(static_cast<std::size_t>(materials), nullptr));
        Platform::Bounds b;
        b.SetMinMax(at, at + Vector3{1, 1, 1});
        renderer->SetBounds(b);
        object->AddComponent<Platform::MeshFilter>()->SetSharedMesh(mesh);
        objects.push_back(object);
        renderers.push_back(renderer);
    };
    for (int i = 0; i < 100; ++i)
        place(m_box, {static_cast<float>(i % 10) * 3, 0, static_cast<float>(i / 10) * 3}, 1);
    place(threeParts, {0, 10, 0}, 2);
    place(threeParts, {5, 10, 0}, 5); // more materials than sub-meshes: cut to the mesh's three

    Flat f;
    CustomAccelerationStructureBuilder::BuildTree(renderers, f.top, f.bottom, f.instances, f.geometries, f.triangles,
                                                  f.vertices);
    EXPECT_EQ(f.vertices.size(), 8u + 4u);
    EXPECT_EQ(f.geometries.size(), 1u + 3u);
    ASSERT_EQ(f.instances.size(), 102u);
    std::map<std::pair<int, int>, int> ranges;
    for (const auto& inst : f.instances)
        ++ranges[{inst.SubGeomStart, inst.SubGeomCount}];
    EXPECT_EQ(ranges, (std::map<std::pair<int, int>, int>{{{0, 1}, 100}, {{1, 2}, 1}, {{1, 3}, 1}}));
    // The instance matrices are the renderer transforms'.
    const auto moved = std::find_if(f.instances.begin(), f.instances.end(),
                                    [](const GeometryInstance& g) { return g.SubGeomCount == 2; });
    EXPECT_EQ(moved->LocalToWorldMatrix.MultiplyPoint({0, 0, 0}), (Vector3{0, 10, 0}));
    EXPECT_EQ(moved->WorldToLocalMatrix.MultiplyPoint({0, 10, 0}), (Vector3{0, 0, 0}));
    EXPECT_EQ(CustomAccelerationStructureBuilder::BuildProgress(), 1.0f);
}

TEST_F(BvhBuilderTest, SkippedRenderersAndEmptyInputs) {
    Platform::Engine engine;
    Platform::LogCapture log;
    auto noMesh = Platform::SceneObject::Create("no mesh here");
    auto r = noMesh->AddComponent<Platform::MeshRenderer>();
    noMesh->AddComponent<Platform::MeshFilter>();
    auto plain = Platform::SceneObject::Create("plain renderer");
    auto other = plain->AddComponent<Platform::Renderer>();
    plain->AddComponent<Platform::MeshFilter>()->SetSharedMesh(m_box);
    auto bare = Platform::SceneObject::Create("no filter");
    auto unfiltered = bare->AddComponent<Platform::MeshRenderer>();

    Flat f;
    CustomAccelerationStructureBuilder::BuildTree({nullptr, r, other, unfiltered}, f.top, f.bottom, f.instances,
                                                  f.geometries, f.triangles, f.vertices);
    EXPECT_TRUE(log.Has(LogLevel::Error, "pvs building bvh faild! : null sharedMesh no mesh here"));
    // What an empty list gives: one empty top leaf and nothing else.
    ASSERT_EQ(f.top.size(), 1u);
    EXPECT_EQ(f.top[0].NodeLeft, -1);
    EXPECT_EQ(f.top[0].InstanceCount, 0);
    EXPECT_TRUE(f.bottom.empty() && f.instances.empty() && f.geometries.empty() && f.triangles.empty() &&
                f.vertices.empty());

    // The input-mesh variant refuses an empty list and changes nothing.
    Flat kept = Build({BoxAt(m_box, {0, 0, 0}, {1, 1, 1})});
    const Flat before = kept;
    CustomAccelerationStructureBuilder::BuildTree(std::vector<BVHInputMesh>{}, kept.top, kept.bottom, kept.instances,
                                                  kept.geometries, kept.triangles, kept.vertices);
    EXPECT_TRUE(log.Has(LogLevel::Error, "pvs building bvh 2 faild! : 0"));
    EXPECT_EQ(kept.top.size(), before.top.size());
    EXPECT_EQ(kept.vertices, before.vertices);

    // An input without a mesh is skipped.
    const Flat skipped = Build({BVHInputMesh{}, BoxAt(m_box, {0, 0, 0}, {1, 1, 1})});
    EXPECT_TRUE(log.Has(LogLevel::Error, "pvs building bvh 2 faild! : null sharedMesh "));
    EXPECT_EQ(skipped.instances.size(), 1u);
}

// One index of a 32-bit mesh changed in place.
void SetIndex(Platform::Mesh& mesh, std::size_t at, int value) {
    auto indices = mesh.GetTriangles();
    indices[at] = value;
    mesh.SetTriangles(std::move(indices));
}

TEST_F(BvhBuilderTest, BadMeshesFailTheBuildAndLeaveTheOutputsAlone) {
    std::mt19937 rng(5);
    struct Case {
        const char* name;
        std::function<void(Platform::Mesh&)> spoil;
        const char* text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"index past the vertices", [](Platform::Mesh& m) { SetIndex(m, 4, 9999); }, "outside"},
        {"negative index", [](Platform::Mesh& m) { SetIndex(m, 0, -1); }, "outside"},
        {"no vertices", [](Platform::Mesh& m) { m.vertices.clear(); }, "outside 0 vertices"},
        {"NaN vertex", [nan](Platform::Mesh& m) { m.vertices[1].y = nan; }, "vertex not finite"},
        {"infinite vertex", [inf](Platform::Mesh& m) { m.vertices[2].x = -inf; }, "vertex not finite"},
    };
    for (const Case& c : cases) {
        // Many good meshes around the bad one keep every worker busy when it fails.
        std::vector<BVHInputMesh> inputs;
        for (int i = 0; i < 40; ++i)
            inputs.push_back(Instance(SoupMesh(rng, 50, 10, 1), Matrix4x4::Identity()));
        auto bad = SoupMesh(rng, 50, 10, 1);
        bad->SetName("spoilt");
        c.spoil(*bad);
        inputs.insert(inputs.begin() + 20, BVHInputMesh{bad, 0, 1, {{0, 0, 0}, {1, 1, 1}}, Matrix4x4::Identity()});

        Flat f = Build({BoxAt(m_box, {0, 0, 0}, {1, 1, 1})});
        const Flat before = f;
        Platform::LogCapture log;
        CustomAccelerationStructureBuilder::BuildTree(inputs, f.top, f.bottom, f.instances, f.geometries, f.triangles,
                                                      f.vertices);
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "pvs building bvh faild! : ")) << c.name;
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "/41! mesh spoilt")) << c.name;
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, c.text)) << c.name;
        EXPECT_EQ(f.top.size(), before.top.size()) << c.name;
        EXPECT_EQ(f.bottom.size(), before.bottom.size()) << c.name;
        EXPECT_EQ(f.instances.size(), before.instances.size()) << c.name;
        EXPECT_EQ(f.geometries.size(), before.geometries.size()) << c.name;
        EXPECT_EQ(f.triangles, before.triangles) << c.name;
        EXPECT_EQ(f.vertices, before.vertices) << c.name;
    }
}

TEST_F(BvhBuilderTest, RandomScenesMatchBruteForce) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::vector<std::shared_ptr<Platform::Mesh>> meshes = {BoxMesh({0, 0, 0}, {2, 3, 1}), GridMesh(12, 0.5f),
                                                               SoupMesh(rng, 400, 8, 1), SoupMesh(rng, 300, 5, 3)};
        std::uniform_real_distribution<float> where(0, 60), angle(-1, 1), scale(0.5f, 2);
        std::vector<BVHInputMesh> inputs;
        for (int i = 0; i < 60; ++i) {
            const auto& mesh = meshes[static_cast<std::size_t>(i) % meshes.size()];
            Platform::Quaternion q{angle(rng), angle(rng), angle(rng), angle(rng)};
            const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            q = {q.x / len, q.y / len, q.z / len, q.w / len};
            const auto m = Matrix4x4::TRS({where(rng), where(rng) * 0.3f, where(rng)}, q, {scale(rng), 1, scale(rng)});
            inputs.push_back(Instance(mesh, m));
        }
        // One instance drawing only the last two sub-meshes of the three-part soup.
        inputs.push_back({meshes[3], 1, 2, WorldBounds(*meshes[3], Matrix4x4::Identity()), Matrix4x4::Identity()});
        const Flat f = Build(inputs);
        ExpectSound(f, inputs);
        ExpectNearestHitsAgree(f, inputs, seed, 1500, 60);
        EXPECT_EQ(CustomAccelerationStructureBuilder::BuildProgress(), 1.0f);
    }
}

// Eleven crossing triangles whose boxes share one centre: no plane parts them, so they form one leaf, which the
// walk-side copy holds as three packets, the last one partly empty.
TEST_F(BvhBuilderTest, ALeafOfManyTrianglesIsWalkedWhole) {
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int i = 0; i < 11; ++i) {
        const float a = 1 + 0.3f * static_cast<float>(i), b = 2 - 0.1f * static_cast<float>(i);
        const float h = 0.2f * static_cast<float>(i % 4) - 0.3f;
        v.insert(v.end(), {{-a, -h, -b}, {a, h, -b}, {0, 0, b}});
        t.insert(t.end(), {3 * i, 3 * i + 1, 3 * i + 2});
    }
    const std::vector<BVHInputMesh> inputs = {
        Instance(MakeMesh("star", v, {t}), Matrix4x4::Translate({2.5f, 0.7f, 2.5f}))};
    const Flat f = Build(inputs);
    ASSERT_EQ(f.bottom.size(), 1u);
    EXPECT_EQ(f.bottom[0].TriCount, 11);
    EXPECT_EQ(MakeWalk(f).triangles.size(), 3u);
    ExpectNearestHitsAgree(f, inputs, 4, 600, 5);
}

TEST_F(BvhBuilderTest, ManyDistinctMeshesOnTheWorkers) {
    std::mt19937 rng(11);
    std::vector<BVHInputMesh> inputs;
    for (int i = 0; i < 200; ++i)
        inputs.push_back(
            Instance(SoupMesh(rng, 20 + i % 50, 4, 1 + i % 3),
                     Matrix4x4::Translate({static_cast<float>(i % 20) * 5, 0, static_cast<float>(i / 20) * 5})));
    const Flat f = Build(inputs);
    ExpectSound(f, inputs);
    EXPECT_EQ(f.instances.size(), 200u);
    ExpectNearestHitsAgree(f, inputs, 7, 800, 100);
}

TEST_F(BvhBuilderTest, ObjFixturesMatchBruteForce) {
    std::vector<BVHInputMesh> inputs;
    for (const char* name : {"tetra.obj", "two_materials.obj", "stairs.obj"}) {
        const auto mesh = ReadObj(Vorex::Testing::SourceFile(std::string("world-bake/bvh/tests/fixtures/") + name));
        ASSERT_TRUE(mesh) << name;
        for (int i = 0; i < 3; ++i)
            inputs.push_back(Instance(mesh, Matrix4x4::Translate({static_cast<float>(i) * 4, 0, 0})));
    }
    EXPECT_EQ(inputs[3].m_RefMesh->SubMeshCount(), 2);
    const Flat f = Build(inputs);
    ExpectSound(f, inputs);
    EXPECT_EQ(f.geometries.size(), 1u + 2u + 1u);
    ExpectNearestHitsAgree(f, inputs, 3, 1500, 12);
}

namespace {

template <class T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameFlat(const Flat& a, const Flat& b) {
    return SameBytes(a.top, b.top) && SameBytes(a.bottom, b.bottom) && SameBytes(a.instances, b.instances) &&
           SameBytes(a.geometries, b.geometries) && SameBytes(a.triangles, b.triangles) &&
           SameBytes(a.vertices, b.vertices);
}

} // namespace

// One large mesh (two sub-meshes) among a few small ones: the workers left without a mesh build its subtrees, and
// the six outputs are byte for byte those of a build that never hands a subtree over.
// Puts the builder's hand-over threshold back when a test that lowers it ends.
struct RestoreOnExit {
    std::atomic<std::size_t>& value;
    const std::size_t usual = value.load();
    ~RestoreOnExit() { value = usual; }
};

TEST_F(BvhBuilderTest, SubtreesOnSpareWorkersGiveTheSameTree) {
    std::mt19937 rng(5);
    std::vector<BVHInputMesh> inputs = {Instance(SoupMesh(rng, 20'000, 50, 2), Matrix4x4::Identity())};
    for (int i = 0; i < 3; ++i)
        inputs.push_back(
            Instance(SoupMesh(rng, 300, 5, 1), Matrix4x4::Translate({60 + static_cast<float>(i) * 6, 0, 0})));
    auto& threshold = CustomAccelerationStructureBuilder::ParallelSubtreeItems;
    const RestoreOnExit restore{threshold};
    threshold = std::numeric_limits<std::size_t>::max();
    const Flat alone = Build(inputs);
    EXPECT_EQ(CustomAccelerationStructureBuilder::ForkedSubtreeCount(), 0);
    threshold = 64;
    // Whether a subtree is handed over depends on when the other workers run out: build until one was.
    int builds = 0;
    do {
        const Flat shared = Build(inputs);
        ASSERT_TRUE(SameFlat(shared, alone)) << "build " << builds;
    } while (CustomAccelerationStructureBuilder::ForkedSubtreeCount() == 0 && ++builds < 50);
    EXPECT_GT(CustomAccelerationStructureBuilder::ForkedSubtreeCount(), 0);
    ExpectSound(alone, inputs);
    ExpectNearestHitsAgree(alone, inputs, 9, 300, 50);
}

// A large mesh's vertices are checked in chunks on the spare workers: a bad vertex in the last of them still
// fails the build.
TEST_F(BvhBuilderTest, ANonFiniteVertexLateInALargeMeshFailsTheBuild) {
    std::mt19937 rng(9);
    auto mesh = SoupMesh(rng, 30'000, 50, 1);
    mesh->SetName("spoilt");
    mesh->vertices[mesh->vertices.size() - 2].z = std::numeric_limits<float>::infinity();
    Flat f;
    Platform::LogCapture log;
    CustomAccelerationStructureBuilder::BuildTree({Instance(mesh, Matrix4x4::Identity())}, f.top, f.bottom, f.instances,
                                                  f.geometries, f.triangles, f.vertices);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "mesh spoilt: vertex not finite"));
    EXPECT_TRUE(f.bottom.empty());
}

// A large mesh's items are made in chunks on the spare workers: with two bad indices in different chunks, the
// build names the first in triangle order, however the chunks were shared out.
TEST_F(BvhBuilderTest, TheFirstBadIndexOfALargeMeshIsNamed) {
    std::mt19937 rng(7);
    const RestoreOnExit restore{CustomAccelerationStructureBuilder::ParallelSubtreeItems};
    CustomAccelerationStructureBuilder::ParallelSubtreeItems = 64;
    auto mesh = SoupMesh(rng, 20'000, 50, 1);
    mesh->SetName("spoilt");
    SetIndex(*mesh, 3 * 15'000 + 1, 777'777);
    SetIndex(*mesh, 3 * 300 + 2, -5);
    for (int build = 0; build < 10; ++build) {
        Flat f;
        Platform::LogCapture log;
        CustomAccelerationStructureBuilder::BuildTree({Instance(mesh, Matrix4x4::Identity())}, f.top, f.bottom,
                                                      f.instances, f.geometries, f.triangles, f.vertices);
        ASSERT_TRUE(log.HasContaining(LogLevel::Error, "mesh spoilt: triangle index -5 outside")) << "build " << build;
        EXPECT_FALSE(log.HasContaining(LogLevel::Error, "777777")) << "build " << build;
        EXPECT_TRUE(f.bottom.empty());
    }
}
