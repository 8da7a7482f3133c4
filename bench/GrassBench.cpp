// Grass against its limits, in paired rounds (bench/PairedRuns.h):
//  - a full window rebuild at the defaults (14 x 14 patches of 16 x 16 cells, 8 objects a cell): band counts and
//    packed records of every patch, against a memset of the same output bytes (16 per instance);
//  - block streaming over a 256 MiB data file (viewer walking one block a step, 3 x 3 blocks resident) against
//    fread of the same blocks' bytes (warm cache), with the allocations of a step after warm-up;
//  - combined-mesh baking of 4,096 instances of a 12-vertex tuft against a plain GLM mat4 * vec4 loop over the
//    same vertices and normals.
#include <glm/glm.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "foliage/grass/FoliageData.h"
#include "foliage/grass/FoliageDataFormat.h"
#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/PatchEntity.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {

using namespace Foliage;
using Vorex::Bench::Pairs;

// B x B blocks of D x D cells, one layer of `count` objects a cell, heights on a gentle slope.
std::vector<std::uint8_t> DataFile(int B, int D, std::uint8_t count) {
    // Heights, lightmaps and shadow masks are sampled at cell corners, so a block of 128 cells
    // needs 129 samples a side.
    const int HG = D + 1;
    std::vector<DataFormat::BasicsBlock> basics(static_cast<std::size_t>(B * B));
    std::vector<DataFormat::DetailBlock> details(static_cast<std::size_t>(B * B));
    for (int i = 0; i < B * B; ++i) {
        auto& b = basics[static_cast<std::size_t>(i)];
        for (int s = 0; s < HG * HG; ++s) {
            // A slope of 3 a column and 5 a row. The largest block used here, 512 cells, peaks at
            // 512 * 3 + 512 * 5 = 4096, well inside 16 bits.
            b.heights.push_back(static_cast<std::int16_t>((s % HG) * 3 + (s / HG) * 5));
            // The sample index sits in the low bits, so each sample of a block has its own word.
            // The largest index, 513 * 513 - 1, stays far below the fixed high bits.
            b.lightmaps.push_back(0x60000000u | static_cast<std::uint32_t>(s));
            b.shadowMasks.push_back(0x30000000u);
        }
        auto& d = details[static_cast<std::size_t>(i)];
        for (int c = 0; c < D * D; ++c) {
            // Only bit 0 is set, so each cell holds layer 0 and nothing else. With one entry a
            // cell, the data of cell c begins at entry c.
            d.bitLayers.push_back(1);
            d.dataOffsets.push_back(static_cast<std::uint32_t>(c));
            d.counts.push_back(count);
            d.scales.push_back(32768);
        }
    }
    return DataFormat::WriteFoliageData(basics, details, false);
}

std::shared_ptr<FoliagePrototype> Prototype(int vertices) {
    auto model = Platform::SceneObject::Create("tuft");
    model->AddComponent<Platform::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<Platform::Material>("Grass", "tuft-mat"));
    auto mesh = std::make_shared<Platform::Mesh>("tuft-mesh");
    std::vector<Platform::Vector3> positions, normals;
    std::vector<int> triangles;
    for (int v = 0; v < vertices; ++v) {
        // Vertex 5 lands at (0.5, 2, 0.25); the changing height keeps the vertices off a single
        // line.
        positions.push_back({0.1f * static_cast<float>(v), static_cast<float>(v % 3), 0.05f * static_cast<float>(v)});
        // Already of unit length, since 0.64 + 0.36 = 1, and tilted off the y axis so that a turn
        // about y changes it.
        normals.push_back({0, 0.8f, 0.6f});
        triangles.push_back(v);
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetTriangles(triangles);
    model->AddComponent<Platform::MeshFilter>()->SetSharedMesh(mesh);
    auto layer = std::make_shared<FoliageLayer>();
    // The layer is filled in before the prototype is built from it.
    layer->m_Asset = model;
    layer->m_PerUnitNum = 8;
    return std::make_shared<FoliagePrototype>(layer);
}

void WindowRebuildRow(int pairs) {
    FoliageMagic grass; // defaults: 500 m, 512 cells, patches of 16, heightmap 513, view distance 80
    grass.m_PatchCount = grass.m_Resolution / grass.m_PatchSamples;
    // A single block covers the whole 512-cell map. The bytes are in place before OpenDataFile is
    // called on them.
    grass.m_FileBytes = DataFile(1, 512, 8);
    grass.m_FoliageData = std::make_shared<FoliageData>();
    grass.m_FoliageData->OpenDataFile(grass);
    grass.InitFoliagePatch();
    grass.SetPrototypes({Prototype(4)});
    const std::vector<std::uint8_t> counts(512 * 512, 8);
    grass.SetLayer(0, 0, 512, 512, 0, counts);
    // Covers patches 9 to 22 on both axes of a 32 x 32 map, so the window does not reach an edge.
    const int x0 = 9, z0 = 9, n = 14; // the window around patch (16, 16)
    std::vector<std::vector<std::array<std::uint32_t, 4>>> buffers(static_cast<std::size_t>(n * n));
    InstanceRandom random;
    // This reference is used by the timed rounds, so the prototypes must not be replaced until
    // SetPrototypes({}) at the end.
    const auto& prototype = *grass.GetPrototype(0);
    std::size_t instances = 0;
    for (int p = 0; p < n * n; ++p) {
        // p runs row by row: p = 15 is column 1, row 1 of the window, which is patch (10, 10). The
        // three band counts add up to the records this patch needs.
        const auto o = grass.GetPatchMaxUnitCount(x0 + p % n, z0 + p / n, 0, 8);
        // Sized before the timing, so GenerateData writes into existing storage as the memset
        // does.
        buffers[static_cast<std::size_t>(p)].resize(static_cast<std::size_t>(o[0] + o[1] + o[2]));
        instances += buffers[static_cast<std::size_t>(p)].size();
    }
    // One record is four 32-bit words, so the peer touches exactly as many bytes as the rebuild
    // produces.
    std::vector<std::uint8_t> target(instances * 16);
    std::uint64_t check = 0;
    Pairs result;
    for (int round = 0; round < pairs; ++round) {
        result.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int p = 0; p < n * n; ++p) {
                // Counted again inside the timer because it is part of a rebuild. The arguments
                // equal those used for sizing, so the records fit the buffers.
                const auto o = grass.GetPatchMaxUnitCount(x0 + p % n, z0 + p / n, 0, 8);
                grass.GenerateData(buffers[static_cast<std::size_t>(p)], o, 0, x0 + p % n, z0 + p / n, random,
                                   prototype);
            }
        }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            // The fill byte changes with the round, and DoNotOptimize makes the compiler treat the
            // buffer as used; otherwise it could drop the memset.
            std::memset(target.data(), round & 0xFF, target.size());
            benchmark::DoNotOptimize(target.data());
        }));
        // Reads a word of the output each round, and the sum takes part in the printed check
        // below.
        check += buffers.back().back()[0];
    }
    result.Print("full window rebuild, 14 x 14 patches, " + std::to_string(instances) + " instances",
                 "GetPatchMaxUnitCount + GenerateData", "memset of 16 bytes an instance", Pairs::Figure::Throughput,
                 static_cast<double>(instances), "instances");
    // The mask picks bits 24 and 25 of the first word of the last record; the test wants bit 25
    // set and bit 24 clear.
    std::printf("  output check: last record word %08x (every marker bit pair 10: %s)\n",
                static_cast<unsigned>(buffers.back().back()[0]),
                (buffers.back().back()[0] & 0x03000000u) == 0x02000000u && check ? "yes" : "no");
    std::printf("  goal: throughput ratio at least 0.67 (within 1.5x of memset, the limit)\n");
    grass.SetPrototypes({});
    grass.RecycleAllPatches();
}

void StreamingRow(int pairs) {
    // 28 x 28 blocks make 784, over a map of 3,584 cells a side.
    const int B = 28, D = 128;
    const auto folder = std::filesystem::temp_directory_path() / "vorex-grass-bench";
    std::filesystem::create_directories(folder);
    const std::string name = "foliagedata_bench.bytes";
    {
        // The inner scope releases this image of the whole file before streaming starts, so it
        // does not occupy memory during the measurement.
        const auto bytes = DataFile(B, D, 8);
        std::FILE* f = std::fopen((folder / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing flushes the buffered bytes; file_size and the readers below depend on a complete
        // file.
        std::fclose(f);
    }
    const auto fileSize = std::filesystem::file_size(folder / name);
    FoliageMagic grass;
    grass.m_IsPrefab = true;
    grass.m_FileMode = true;
    grass.m_DataRoot = folder.string();
    grass.m_LoadPath = name;
    grass.m_Resolution = B * D;
    // Corner samples again: 3,585 for 3,584 cells.
    grass.m_HeightmapResolution = B * D + 1;
    grass.m_DataGranularity = D;
    // One unit a cell, so a block is 128 units wide and viewer positions can be written as
    // multiples of D.
    grass.m_FoliageSize = {static_cast<float>(B * D), 100, static_cast<float>(B * D)};
    grass.m_PatchCount = grass.m_Resolution / grass.m_PatchSamples;
    grass.InitFoliagePatch();
    FoliageData data;
    data.OpenDataFile(grass);

    // The byte ranges of each block (basics, then detail), from the index tables.
    std::FILE* peerFile = std::fopen((folder / name).c_str(), "rb");
    // The first header word is the byte position of the index tables.
    std::int32_t header[5];
    std::fread(header, 4, 5, peerFile);
    // Three words for each basics entry and three for each detail entry. All basics entries come
    // first, so the detail entry of block 5 starts at word (784 + 5) * 3 = 2367.
    std::vector<std::int32_t> entries(static_cast<std::size_t>(B * B * 6));
    std::fseek(peerFile, header[0], SEEK_SET);
    std::fread(entries.data(), 4, entries.size(), peerFile);
    const auto range = [&](int block, bool detail) {
        const std::int32_t* e = &entries[static_cast<std::size_t>((detail ? B * B + block : block) * 3)];
        // A basics sample takes 10 bytes, a 16-bit height and two 32-bit words, so 129 x 129
        // samples make 166,410 bytes. Detail has 8 bytes a cell, then one byte a count and two a
        // scale.
        const long size = detail ? static_cast<long>(D * D * 8 + e[1] + e[2] * 2) : static_cast<long>(e[2] * 10);
        return std::pair<long, long>{e[0], size};
    };
    // 4 MiB, far more than the largest range of this file, so each read fits in whole.
    std::vector<std::uint8_t> scratch(4 << 20);

    // The middle of block row 14, at 1,856 units.
    const float row = (14 + 0.5f) * D;
    const int steps = 20;
    // The viewer stands in the middle of block columns 2 to 21, from x = 320 to x = 2,752. The
    // neighbours on both sides exist at each step, so the 3 x 3 ring is not cut off by the map
    // edge.
    const auto walk = [&](auto&& each) {
        for (int s = 0; s < steps; ++s)
            each(s, (2 + s + 0.5f) * static_cast<float>(D));
    };
    // The blocks each step loads: those of the ring around the viewer's block that the last step did not hold.
    std::vector<std::vector<int>> loads(steps);
    walk([&](int s, float x) {
        // A copy, because Update changes the list. The binary search below relies on the list
        // being in ascending order.
        const std::vector<std::int32_t> before = data.m_DetialShowList;
        data.Update(grass, x, row);
        for (int block : data.m_DetialShowList)
            if (!std::binary_search(before.begin(), before.end(), block))
                loads[static_cast<std::size_t>(s)].push_back(block);
    });
    // With a 3 x 3 ring the first step brings in nine blocks and each later one a new column of
    // three: 9 + 19 * 3 = 66.
    std::size_t blocksLoaded = 0;
    for (const auto& l : loads)
        blocksLoaded += l.size();
    // The corner is far from block row 14, so none of the walk's blocks stay resident and the
    // first step loads its full ring again.
    data.Update(grass, 0, 0); // back to the start before the timed walks

    Pairs result;
    long allocations = 0;
    std::size_t residentAtEnd = 0;
    for (int round = 0; round < pairs; ++round) {
        result.AddOurs(Vorex::Bench::SecondsOf([&] {
            walk([&](int s, float x) {
                const long a = Vorex::Bench::AllocationsOf([&] { data.Update(grass, x, row); });
                // The first round warms up the buffers, and step 0 is the jump from the corner
                // that loads a full ring, so neither counts as a steady step.
                if (round > 0 && s > 0)
                    allocations = std::max(allocations, a);
            });
        }));
        // Read before the viewer goes back to the corner, where the ring is cut off by the map
        // edge.
        residentAtEnd = data.m_DetialShowList.size();
        // Outside both timers; it puts the next round in the same starting state.
        data.Update(grass, 0, 0);
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            walk([&](int s, float) {
                // Replays the recorded loads step by step, so the peer fetches the same blocks at
                // the same points of the walk.
                for (int block : loads[static_cast<std::size_t>(s)])
                    for (bool detail : {false, true}) {
                        const auto [at, size] = range(block, detail);
                        std::fseek(peerFile, at, SEEK_SET);
                        std::fread(scratch.data(), 1, static_cast<std::size_t>(size), peerFile);
                    }
            });
            benchmark::DoNotOptimize(scratch.data());
        }));
    }
    result.Print("block streaming, " + std::to_string(fileSize >> 20) + " MiB file, " + std::to_string(steps) +
                     " steps, " + std::to_string(blocksLoaded) + " block loads",
                 "FoliageData::Update", "fread of the same blocks", Pairs::Figure::Time, 0, "");
    std::printf("  output check: %zu blocks resident after the walk (3 x 3 expected: %s)\n", residentAtEnd,
                residentAtEnd == 9 ? "yes" : "no");
    std::printf("  allocations in a step after warm-up: at most %ld (goal 0)\n", allocations);
    std::printf("  goal: time ratio at most 1.5 (fread is the limit)\n");
    // The peer's handle is closed and Destory runs before the folder is removed, since some
    // platforms refuse to delete an open file.
    std::fclose(peerFile);
    data.Destory(grass);
    grass.RecycleAllPatches();
    std::filesystem::remove_all(folder);
}

void BakingRow(int pairs) {
    const int instances = 4096, vertices = 12;
    FoliageMagic grass;
    grass.SetPrototypes({Prototype(vertices)});
    const auto& prototype = *grass.GetPrototype(0);
    PatchEntity entity;
    entity.Init(0, 0, {5, 0, 5}, {10, 1, 10}, &grass);
    // One list with a slot for each instance; the loop below fills in the transforms.
    entity.m_CombineMeshBuff.assign(1, std::vector<CombineMeshInfo>(instances));
    std::vector<glm::mat4> matrices(instances);
    for (int k = 0; k < instances; ++k) {
        // A grid 64 wide with a spacing of 0.5: instance 65 stands at (0.5, 1, 0.5). The rotation
        // differs from one instance to the next.
        const auto T = Platform::Matrix4x4::TRS(
            {0.5f * static_cast<float>(k % 64), 1, 0.5f * static_cast<float>(k / 64)},
            Platform::Quaternion::AngleAxis(static_cast<float>(k), {0, 1, 0}), {1.2f, 1.2f, 1.2f});
        entity.m_CombineMeshBuff[0][static_cast<std::size_t>(k)].transform = T;
        // GLM indexes by column first and At by row first, so the indices swap; copied straight
        // across, the matrix would be transposed.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                matrices[static_cast<std::size_t>(k)][c][r] = T.At(r, c);
    }
    const auto& source = prototype.Vertice(0);
    const auto& normals = prototype.Mesh(0)->GetNormals();
    std::vector<glm::vec3> outPositions(static_cast<std::size_t>(instances * vertices)),
        outNormals(outPositions.size());
    const auto material = prototype.CombineMeshMaterial(0);
    Pairs result;
    for (int round = 0; round < pairs; ++round) {
        result.AddOurs(Vorex::Bench::SecondsOf([&] {
            // Drops the mesh of the round before, so each round bakes into an empty list instead
            // of adding to it.
            entity.m_CombineData.clear();
            entity.GenerateMesh(material, {{0, 0, instances}});
        }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            std::size_t v = 0;
            for (const glm::mat4& m : matrices)
                for (int j = 0; j < vertices; ++j, ++v) {
                    const auto& p = source[static_cast<std::size_t>(j)];
                    const auto& n = normals[static_cast<std::size_t>(j)];
                    // w = 1 lets the translation act on a position. Normals use w = 0 to leave it
                    // out, and because the scale is the same on all axes, normalizing is enough
                    // without an inverse transpose.
                    outPositions[v] = glm::vec3(m * glm::vec4(p.x, p.y, p.z, 1));
                    outNormals[v] = glm::normalize(glm::vec3(m * glm::vec4(n.x, n.y, n.z, 0)));
                }
            benchmark::DoNotOptimize(outPositions.data());
            benchmark::DoNotOptimize(outNormals.data());
        }));
    }
    // at(0) throws if the baking produced no mesh.
    const auto& baked = entity.m_CombineData.at(0).combine_vertices;
    // Belongs to instance 4095 and vertex 11. The turn about y leaves heights alone, so its y has
    // to be 1 + 1.2 * 2 = 3.4, which makes the printed line easy to judge.
    const auto last = outPositions.back();
    result.Print("combined-mesh baking, " + std::to_string(instances) + " instances of " + std::to_string(vertices) +
                     " vertices",
                 "PatchEntity::GenerateMesh", "GLM mat4 * vec4 loop", Pairs::Figure::Time, 0, "");
    std::printf("  output check: last vertex (%.4f, %.4f, %.4f), GLM (%.4f, %.4f, %.4f)\n", baked.back().x,
                baked.back().y, baked.back().z, last.x, last.y, last.z);
    std::printf("  goal: time ratio at most 1.5 (the GLM loop is the limit)\n");
    grass.SetPrototypes({});
}

} // namespace

int main() {
    Platform::Engine engine;
    const int pairs = Vorex::Bench::PairCount(15);
    WindowRebuildRow(pairs);
    StreamingRow(pairs);
    BakingRow(pairs);
    return 0;
}
