// The visibility bake's BVH builder against a production ray-tracing library's builder (the peer), both on ten
// threads, over the same triangle sets: build time, tree quality as single-thread nearest-hit throughput of 1M
// random rays (each tree walked by its own traversal, ours through the walk-side copy of the flat arrays, whose
// making is timed apart), our SAH cost, and how the ten workers scale when one mesh dominates. Hits are checked
// against brute force on a sample (ours exactly, over the flat arrays and the copy; the peer within rounding). A second
// row puts the flat arrays into compute buffers against a memcpy of the bytes.
// A last row prints a hash of the six outputs of every build scene, to compare builders that must give the same
// bytes.
//   BvhBuildBench [build] [rays] [scaling] [dump] [hash]      (no argument: every row)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/PairedRuns.h"
#include "platform/log/Log.h"
#include "platform/render/ComputeShader.h"
#include "world-bake/bvh/CustomAccelerationStructureBuilder.h"
#include "world-bake/bvh/RayTracingBuffers.h"
#include "world-bake/bvh/tests/BvhWalk.h"

#if VOREX_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

using namespace PVS;
using namespace BvhTest;
using Platform::Matrix4x4;
using Vorex::Bench::Pairs;

namespace {

void Goal(const Pairs& p, Pairs::Figure figure, const char* goal, bool met) {
    const auto r = p.Ratio(figure);
    std::printf("  goal: %s: %s (median %.2f)\n", goal, met ? "met" : "NOT met", r.median);
}

struct Scene {
    std::string name;
    std::vector<BVHInputMesh> inputs;
    std::size_t triangles = 0;
    float size = 0;
};

// `count` small triangles scattered through a cube of side `size`, each about as large as the spacing between
// them (a scanned or modelled surface, not a soup of crossing slivers).
std::shared_ptr<Platform::Mesh> ScatteredMesh(std::mt19937& rng, int count, float size) {
    const float edge = 2.0f * size / std::cbrt(static_cast<float>(std::max(count, 1)));
    std::uniform_real_distribution<float> pos(0, size), corner(-edge, edge);
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int i = 0; i < count; ++i) {
        const Vector3 c{pos(rng), pos(rng), pos(rng)};
        for (int k = 0; k < 3; ++k)
            v.push_back({c.x + corner(rng), c.y + corner(rng), c.z + corner(rng)});
        t.insert(t.end(), {3 * i, 3 * i + 1, 3 * i + 2});
    }
    return MakeMesh("scattered", v, {t});
}

// One mesh of `triangles` triangles, or `meshes` distinct meshes sharing them, each placed once.
Scene MakeScene(std::size_t triangles, int meshes) {
    std::mt19937 rng(static_cast<unsigned>(triangles + static_cast<std::size_t>(meshes)));
    Scene s;
    s.name = std::to_string(triangles / 1000) + "k triangles, " + std::to_string(meshes) +
             (meshes == 1 ? " mesh" : " meshes");
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(meshes))));
    const float cell = 20;
    for (int m = 0; m < meshes; ++m) {
        const int count = static_cast<int>(triangles / static_cast<std::size_t>(meshes));
        auto mesh = ScatteredMesh(rng, count, cell);
        s.inputs.push_back(Instance(
            mesh, Matrix4x4::Translate({static_cast<float>(m % side) * cell, 0, static_cast<float>(m / side) * cell})));
        s.triangles += static_cast<std::size_t>(count);
    }
    s.size = static_cast<float>(side) * cell;
    return s;
}

struct Ray {
    Vector3 o, d;
};

std::vector<Ray> MakeRays(const Scene& s, int count) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> around(-0.2f * s.size, 1.2f * s.size), inside(0, s.size), height(0, 20);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        const Vector3 o{around(rng), around(rng) * 0.2f, around(rng)};
        rays.push_back({o, Vector3{inside(rng), height(rng), inside(rng)} - o});
    }
    return rays;
}

// SAH cost of every bottom tree, relative to its root's area: traversal steps 1, triangle tests 1.
double SahCost(const Flat& f) {
    const auto area = [](const AABB& b) {
        const double x = b.Max.x - b.Min.x, y = b.Max.y - b.Min.y, z = b.Max.z - b.Min.z;
        return 2 * (x * y + y * z + z * x);
    };
    double cost = 0;
    for (const auto& g : f.geometries) {
        const double root = std::max(area(f.bottom[static_cast<std::size_t>(g.NodeStart)].Bounds), 1e-12);
        for (int i = g.NodeStart; i < g.NodeStart + g.NodeCount; ++i) {
            const auto& n = f.bottom[static_cast<std::size_t>(i)];
            cost += area(n.Bounds) / root * (n.NodeLeft < 0 ? n.TriCount : 1);
        }
    }
    return cost / static_cast<double>(std::max<std::size_t>(f.geometries.size(), 1));
}

#if VOREX_HAVE_EMBREE
struct Peer {
    RTCDevice device = rtcNewDevice("threads=10");
    RTCScene top = nullptr;
    std::vector<RTCScene> meshes;
    ~Peer() {
        Clear();
        rtcReleaseDevice(device);
    }
    void Clear() {
        if (top)
            rtcReleaseScene(top);
        for (auto m : meshes)
            rtcReleaseScene(m);
        top = nullptr;
        meshes.clear();
    }
    // Each mesh its own scene (vertices and indices shared, not copied), instanced by its matrix in the top scene.
    void Build(const Scene& s) {
        Clear();
        top = rtcNewScene(device);
        for (const auto& in : s.inputs) {
            RTCScene scene = rtcNewScene(device);
            RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
            rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, in.m_RefMesh->vertices.data(),
                                       0, sizeof(Vector3), in.m_RefMesh->vertices.size());
            rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                       const_cast<int*>(in.m_RefMesh->GetTriangles().data()), 0, 12,
                                       in.m_RefMesh->GetTriangles().size() / 3);
            rtcCommitGeometry(g);
            rtcAttachGeometry(scene, g);
            rtcReleaseGeometry(g);
            rtcCommitScene(scene);
            RTCGeometry inst = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_INSTANCE);
            rtcSetGeometryInstancedScene(inst, scene);
            rtcSetGeometryTransform(inst, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, in.m_LocalToWorldMatrix.m.data());
            rtcCommitGeometry(inst);
            rtcAttachGeometry(top, inst);
            rtcReleaseGeometry(inst);
            meshes.push_back(scene);
        }
        rtcCommitScene(top);
    }
    std::optional<float> Nearest(const Ray& r) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit hit{};
        hit.ray.org_x = r.o.x;
        hit.ray.org_y = r.o.y;
        hit.ray.org_z = r.o.z;
        hit.ray.dir_x = r.d.x;
        hit.ray.dir_y = r.d.y;
        hit.ray.dir_z = r.d.z;
        hit.ray.tnear = 0;
        hit.ray.tfar = 1e30f;
        hit.ray.mask = ~0u;
        hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        hit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(top, &context, &hit);
        if (hit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
            return std::nullopt;
        return hit.ray.tfar;
    }
};
#endif

Flat BuildOurs(const Scene& s) {
    return Build(s.inputs);
}

void BuildRow(const Scene& s, int rounds) {
    Pairs p;
#if VOREX_HAVE_EMBREE
    Peer peer;
    for (int r = 0; r < rounds; ++r) {
        Flat f;
        p.AddOurs(Vorex::Bench::SecondsOf([&] { f = BuildOurs(s); }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] { peer.Build(s); }));
        Vorex::Bench::Check(f.triangles.size() == s.triangles, s.name + ": every triangle in our tree");
    }
    p.Print("BVH build, " + s.name + ", 10 threads", "ours", "peer", Pairs::Figure::Time,
            static_cast<double>(s.triangles), "triangles");
    Goal(p, Pairs::Figure::Time, "our time / peer time at most 2", p.Ratio(Pairs::Figure::Time).median <= 2);
#else
    (void)rounds;
    std::printf("BVH build, %s: the peer library was not found at configure time\n", s.name.c_str());
#endif
}

void RayRow(const Scene& s, int rounds, int rayCount) {
    const Flat f = BuildOurs(s);
    WalkTree walk;
    const double copySeconds = Vorex::Bench::SecondsOf([&] { walk = MakeWalk(f); });
    const auto rays = MakeRays(s, rayCount);
    // The sample against brute force: ours exactly, the peer within rounding.
    int agree = 0, hits = 0;
    for (int i = 0; i < 200; ++i) {
        const auto& r = rays[static_cast<std::size_t>(i)];
        const auto expected = NearestBruteForce(s.inputs, r.o, r.d, 1e30f);
        agree += NearestFlat(f, r.o, r.d, 1e30f) == expected && NearestWalk(walk, f, r.o, r.d, 1e30f) == expected;
        hits += expected.has_value();
    }
    Vorex::Bench::Check(agree == 200, s.name + ": our nearest hits equal brute force on 200 rays");
    std::printf("rays of %s: %d of 200 sample rays hit; our SAH cost (bottom trees, per tree) %.1f; walk-side copy"
                " made in %.1f ms\n",
                s.name.c_str(), hits, SahCost(f), copySeconds * 1e3);
#if VOREX_HAVE_EMBREE
    Peer peer;
    peer.Build(s);
    int peerAgree = 0;
    for (int i = 0; i < 200; ++i) {
        const auto& r = rays[static_cast<std::size_t>(i)];
        const auto expected = NearestBruteForce(s.inputs, r.o, r.d, 1e30f);
        const auto got = peer.Nearest(r);
        peerAgree += got.has_value() == expected.has_value() &&
                     (!got || std::fabs(*got - *expected) <= 1e-3f * std::max(1.0f, *expected));
    }
    Vorex::Bench::Check(peerAgree >= 198, s.name + ": the peer's nearest hits agree with brute force");
    Pairs p;
    double sumOurs = 0, sumPeer = 0;
    for (int round = 0; round < rounds; ++round) {
        p.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (const auto& r : rays)
                sumOurs += NearestWalk(walk, f, r.o, r.d, 1e30f).value_or(0);
        }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (const auto& r : rays)
                sumPeer += peer.Nearest(r).value_or(0);
        }));
    }
    Vorex::Bench::Check(std::fabs(sumOurs - sumPeer) <= 1e-3 * std::max(1.0, std::fabs(sumPeer)),
                        s.name + ": both traversals sum the same distances");
    p.Print("nearest hit, " + std::to_string(rayCount / 1000) + "k random rays, one thread, " + s.name, "ours", "peer",
            Pairs::Figure::Throughput, rayCount, "rays");
    Goal(p, Pairs::Figure::Throughput, "our throughput / peer throughput at least 0.5",
         p.Ratio(Pairs::Figure::Throughput).median >= 0.5);
#else
    (void)rounds;
#endif
}

// One dominant mesh: the largest mesh is taken first, and the workers that run out of meshes help with its
// subtrees.
void ScalingRow(int rounds) {
    std::mt19937 rng(3);
    const auto big = ScatteredMesh(rng, 500'000, 200);
    std::vector<BVHInputMesh> alone = {Instance(big, Matrix4x4::Identity())}, mixed = alone;
    for (int i = 0; i < 199; ++i)
        mixed.push_back(
            Instance(SoupMesh(rng, 2500, 20, 1), Matrix4x4::Translate({static_cast<float>(i) * 20, 0, 300})));
    Pairs p;
    for (int r = 0; r < rounds; ++r) {
        p.AddOurs(Vorex::Bench::SecondsOf([&] { Build(mixed); }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] { Build(alone); }));
    }
    p.Print("10 workers, one 500k-triangle mesh among 199 of 2.5k (ours) against that mesh alone (peer)",
            "with 199 more", "dominant mesh alone");
    std::printf("  (a ratio near 1: the 497k other triangles are hidden behind the big mesh; the workers left without"
                " a mesh build its large subtrees, %d handed over in the last build)\n",
                CustomAccelerationStructureBuilder::ForkedSubtreeCount());
}

void DumpRow(int rounds) {
    const Scene s = MakeScene(1'000'000, 200);
    const Flat f = BuildOurs(s);
    std::size_t bytes = 0;
    bytes += f.top.size() * sizeof(TopBvhNode) + f.bottom.size() * sizeof(BottomBvhNode) +
             f.instances.size() * sizeof(GeometryInstance) + f.geometries.size() * sizeof(SubGeometry) +
             f.triangles.size() * sizeof(Int3) + f.vertices.size() * sizeof(Vector3);
    std::vector<unsigned char> target(bytes);
    Platform::ComputeShader shader;
    CustomAccelerationStructure bvh;
    Pairs p;
    for (int r = 0; r < rounds; ++r) {
        p.AddOurs(Vorex::Bench::SecondsOf([&] {
            bvh.Build(shader, 0, f.top, f.bottom, f.instances, f.geometries, f.triangles, f.vertices, nullptr);
        }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            unsigned char* out = target.data();
            const auto put = [&out](const void* data, std::size_t n) {
                std::memcpy(out, data, n);
                out += n;
            };
            put(f.top.data(), f.top.size() * sizeof(TopBvhNode));
            put(f.bottom.data(), f.bottom.size() * sizeof(BottomBvhNode));
            put(f.instances.data(), f.instances.size() * sizeof(GeometryInstance));
            put(f.geometries.data(), f.geometries.size() * sizeof(SubGeometry));
            put(f.triangles.data(), f.triangles.size() * sizeof(Int3));
            put(f.vertices.data(), f.vertices.size() * sizeof(Vector3));
        }));
    }
    Vorex::Bench::Check(std::memcmp(bvh.Buffers().m_VertexBuffer->Words().data(), f.vertices.data(),
                                    f.vertices.size() * sizeof(Vector3)) == 0,
                        "the vertex buffer holds the vertices");
    p.Print("flat arrays of 1M triangles (" + std::to_string(bytes >> 20) + " MiB) into six compute buffers", "buffers",
            "memcpy", Pairs::Figure::Time, static_cast<double>(bytes) / (1 << 20), "MiB");
    Goal(p, Pairs::Figure::Time, "our time / memcpy time at most 1.5", p.Ratio(Pairs::Figure::Time).median <= 1.5);
}

// FNV-1a over the bytes of the six outputs, in output order.
std::uint64_t HashOf(const Flat& f) {
    std::uint64_t h = 14695981039346656037ull;
    const auto add = [&](const auto& v) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(v.data());
        for (std::size_t i = 0; i < v.size() * sizeof(v[0]); ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    add(f.top);
    add(f.bottom);
    add(f.instances);
    add(f.geometries);
    add(f.triangles);
    add(f.vertices);
    return h;
}

} // namespace

int main(int argc, char** argv) {
    // Line by line, so the rows already measured survive a run that is stopped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = Vorex::Bench::PairCount(15);
    const auto wanted = [&](std::string_view row) {
        return argc < 2 || std::find(argv + 1, argv + argc, row) != argv + argc;
    };
    // The builder logs a line per top leaf; a benchmark keeps the console for its rows.
    Platform::Log::SetConsoleEcho(false);
    // Each scene is made where it is used and dropped after its row: the machine's memory is shared.
    const std::pair<std::size_t, int> builds[] = {
        {100'000, 1}, {100'000, 200}, {1'000'000, 1}, {1'000'000, 200}, {2'000'000, 400}};
    if (wanted("build"))
        for (const auto& [triangles, meshes] : builds)
            BuildRow(MakeScene(triangles, meshes), rounds);
    // 1M single-thread rays per side and round: fewer rounds by default, so the row ends in minutes.
    if (wanted("rays"))
        for (const auto& [triangles, meshes] : {builds[1], builds[3]})
            RayRow(MakeScene(triangles, meshes), Vorex::Bench::PairCount(5), 1'000'000);
    if (wanted("scaling"))
        ScalingRow(rounds);
    if (wanted("dump"))
        DumpRow(rounds);
    if (wanted("hash"))
        for (const auto& [triangles, meshes] : builds) {
            const Scene s = MakeScene(triangles, meshes);
            std::printf("outputs hash, %s: %016llx\n", s.name.c_str(),
                        static_cast<unsigned long long>(HashOf(BuildOurs(s))));
        }
    std::printf("load average at the end %s\n", Vorex::Bench::LoadAverage().c_str());
    return Vorex::Bench::CheckFailures() ? 1 : 0;
}
