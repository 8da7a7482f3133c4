// The PVS runtime's costs, each against its limit or its peer, in paired alternating rounds:
//   - the runtime's cell diff over 1024 words (bits located as the mod-67 lowest-bit table locates them, by the
//     bit scan it is checked against), against an inline scan with std::countr_zero (results checked equal; goal:
//     at or ahead);
//   - a cell change of 65536 ids through the manager and the item table, against a plain loop that switches the
//     same renderers (goal: within 1.5x);
//   - one frame of block decoding (50 records of 20 + 8 x 1024 bytes) against memcpy of those bytes, with a warm
//     cell pool and right after a pool Clear (every cell made anew) (goal: within 1.5x);
//   - a grid base load for N = 65536 (file read and scene built) against read() of the file (goal: within 1.5x).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Renderer.h"
#include "platform/testing/TempFolder.h"
#include "world/pvs/PVSAssetLoader.h"
#include "world/pvs/PVSFiles.h"
#include "world/pvs/PVSMgr.h"
#include "world/pvs/PVSVisibilityItemMgr.h"
#include "world/pvs/PrecomputeVisibilityCellPool.h"
#include "world/pvs/PrecomputedVisibilityScene.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"
#include "world/pvs/PrecomputedVisibilitySceneBlockLoader.h"
#include "world/pvs/PrecomputedVisibilityUtils.h"
#include "world/pvs/VisibilityItemComponent.h"
#include "world/pvs/tests/PvsFixtures.h"

using namespace PVS;
using Vorex::Bench::Pairs;

namespace {

// ---- cell diff ----
std::int32_t DiffCountrZero(std::span<const std::uint64_t> prev, std::span<const std::uint64_t> cur,
                            std::span<std::int32_t> out, std::span<bool> visible) {
    std::int32_t n = 0;
    for (std::size_t i = 0; i < prev.size(); ++i)
        for (std::uint64_t d = prev[i] ^ cur[i]; d != 0; d &= d - 1) {
            const int bit = std::countr_zero(d);
            out[std::size_t(n)] = static_cast<std::int32_t>(i * 64) + bit;
            visible[std::size_t(n++)] = (cur[i] >> bit) & 1u;
        }
    return n;
}

void CellDiff(int rounds) {
    std::mt19937_64 rng(7);
    std::vector<std::uint64_t> prev(1024), cur(1024);
    for (std::size_t i = 0; i < prev.size(); ++i) {
        prev[i] = rng();
        cur[i] = prev[i] ^ (rng() & rng() & rng()); // about one bit in eight differs
    }
    std::vector<std::int32_t> a(65536), b(65536);
    auto va = std::make_unique<bool[]>(65536), vb = std::make_unique<bool[]>(65536);
    constexpr int kReps = 2000;
    Pairs p;
    std::int32_t na = 0, nb = 0;
    for (int r = 0; r < rounds; ++r) {
        p.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int k = 0; k < kReps; ++k)
                PrecomputedVisibilityUtils::CalculateBitArrayDiff(prev, cur, a, {va.get(), 65536}, na);
        }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int k = 0; k < kReps; ++k)
                nb = DiffCountrZero(prev, cur, b, {vb.get(), 65536});
        }));
    }
    Vorex::Bench::Check(na == nb && std::equal(a.begin(), a.begin() + na, b.begin()) &&
                            std::equal(va.get(), va.get() + na, vb.get()),
                        "the two diffs agree");
    p.Print("cell diff over 1024 words (" + std::to_string(na) + " changed ids) x " + std::to_string(kReps),
            "CalculateBitArrayDiff", "inline std::countr_zero scan");
    Vorex::Bench::PrintTimeGoal(p, 1.0, "against its limit");
}

// ---- a cell change of 65536 ids through the item manager ----
void ItemChange(int rounds) {
    Platform::Engine engine;
    constexpr int kN = 65536;
    const auto d = PVS::Fixtures::Streaming(2, 1, 2, kN);
    const std::vector<CellDesc> cells{{{5, 5, 5}, 10, std::vector<std::uint64_t>(kN / 64, ~0ull)},
                                      {{15, 5, 5}, 10, std::vector<std::uint64_t>(kN / 64, 0)}};
    const auto base = WriteStreamingBaseFile(d);
    const auto block = WriteBlockFile(cells);
    SetPvsLoader(
        [&](const std::string& file, auto done) {
            const auto& bytes = file == "b_pvs_base.bytes" ? base : block;
            done(file, std::make_shared<PvsTextAsset>(
                           PvsTextAsset{file, std::make_shared<const std::vector<std::uint8_t>>(bytes)}));
        },
        [](const std::string&, std::shared_ptr<PvsTextAsset>) {});
    auto host = Platform::SceneObject::Create("pvs");
    host->SetActive(false);
    auto items = host->AddComponent<PVSVisibilityItemMgr>();
    items->ItemCount = kN;
    auto loader = host->AddComponent<PVSAssetLoader>();
    loader->m_BaseFile = "b_pvs_base";
    loader->m_BlockDataFiles = {"b_pvs_0"};
    auto mgr = host->AddComponent<PVSMgr>();
    host->SetActive(true);
    std::vector<std::shared_ptr<Platform::SceneObject>> objects;
    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
    for (int id = 0; id < kN; ++id) {
        auto o = Platform::SceneObject::Create("i");
        renderers.push_back(o->AddComponent<Platform::Renderer>());
        auto item = o->AddComponent<VisibilityItemComponent>();
        item->CacheRendersForCulling();
        item->m_ManifestId = id;
        items->Register(id, item);
        objects.push_back(o);
    }
    mgr->UpdatePlayerPos({5, 0, 5});
    mgr->UpdateCameraPos({5, 5, 5});
    engine.RunUntil([&] { return mgr->VisibilityScene() && mgr->VisibilityScene()->NumCells(1, 0) == 1; }, 20, 0.02f);
    engine.Step(0.02f);
    Pairs p;
    bool ok = true;
    long allocations = 0;
    for (int r = 0; r < rounds; ++r) {
        // Ours: into the culling cell and back again (65536 hides, then 65536 shows), one frame each.
        double seconds = 0;
        allocations += Vorex::Bench::AllocationsOf([&] {
            seconds = Vorex::Bench::SecondsOf([&] {
                mgr->UpdateCameraPos({15, 5, 5});
                mgr->Update();
                ok = ok && renderers[kN - 1]->IsRenderingOff();
                mgr->UpdateCameraPos({5, 5, 5});
                mgr->Update();
                ok = ok && !renderers[kN - 1]->IsRenderingOff();
            });
        });
        p.AddOurs(seconds);
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (auto& rr : renderers)
                rr->SetForceRenderingOff(true);
            for (auto& rr : renderers)
                rr->SetForceRenderingOff(false);
        }));
    }
    Vorex::Bench::Check(ok, "every item hidden and shown again");
    std::printf("  allocations in the measured frames: %ld\n", allocations);
    Vorex::Bench::Check(allocations == 0, "no allocation in a cell change frame");
    p.Print("a cell change of 65536 ids, there and back (two frames)", "manager + item table",
            "plain loop over the renderers");
    Vorex::Bench::PrintTimeGoal(p, 1.5, "against its limit");
    for (auto& o : objects)
        Platform::Object::DestroyImmediate(o);
    Platform::Object::DestroyImmediate(host);
    SetPvsLoader(nullptr, nullptr);
}

// ---- block decoding ----
void BlockDecode(int rounds, bool clearPool) {
    constexpr int kW = 1024;
    const auto d = PVS::Fixtures::Streaming(4, 4, 4, kW * 64);
    std::vector<CellDesc> cells;
    for (int i = 0; i < 50; ++i) {
        std::vector<std::uint64_t> words(kW);
        for (int j = 0; j < kW; ++j)
            words[std::size_t(j)] = std::uint64_t(i) * 0x9E3779B97F4A7C15ull + std::uint64_t(j);
        cells.push_back({{(i % 4) * 10 + 5.f, 5.f + 10.f * float(i / 16), ((i / 4) % 4) * 10 + 5.f}, 10, words});
    }
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(WriteBlockFile(cells));
    std::vector<std::uint8_t> copy(bytes->size());
    Pairs p;
    bool ok = true;
    const BlockCellLayout layout{10, 0, 0, 4, 4, kW};
    // One scene for every round: after each frame its block goes out of range, so its cells return to the pool
    // (a warm pool hands them out again; a cleared one drops them and the next frame makes every cell anew).
    auto scene = std::make_unique<PrecomputedVisibilitySceneAsync>(WriteStreamingBaseFile(d));
    PrecomputedVisibilitySceneBlockLoader::SetReceiver(scene.get());
    constexpr int kFrames = 8; // frames per sample, each a fresh 50-cell block
    long allocations = 0;
    for (int r = 0; r < rounds; ++r) {
        double ours = 0, peer = 0;
        for (int f = 0; f < kFrames; ++f) {
            if (clearPool)
                PrecomputeVisibilityCellPool::Instance().Clear();
            PrecomputedVisibilitySceneBlockLoader loader(bytes, 0, layout, "bench_pvs_0");
            loader.Start();
            const auto before = scene->CellsReceived();
            allocations +=
                Vorex::Bench::AllocationsOf([&] { ours += Vorex::Bench::SecondsOf([&] { loader.LodAsync(10); }); });
            ok = ok && scene->CellsReceived() - before == 50 &&
                 scene->CellAt(1, 0, 0)->VisibilityData()->at(5) == 0x9E3779B97F4A7C15ull + 5;
            scene->UpdateBlock({1e6f, 0, 1e6f}); // out of range: the block unloads
            ok = ok && scene->NumCells(0, 0) == 0;
            peer += Vorex::Bench::SecondsOf([&] { std::memcpy(copy.data(), bytes->data(), bytes->size()); });
            ok = ok && copy == *bytes;
        }
        p.AddOurs(ours);
        p.AddPeer(peer);
    }
    std::printf("allocations in the decoding frames (%s): %ld\n", clearPool ? "after Clear" : "warm pool", allocations);
    if (!clearPool)
        Vorex::Bench::Check(allocations == 0, "no allocation in a decoding frame with a warm pool");
    PrecomputedVisibilitySceneBlockLoader::SetReceiver(nullptr);
    Vorex::Bench::Check(ok, "the decoded cells hold the file's words");
    p.Print(std::string("8 frames of block decoding, each 50 records of 20 + 8 x 1024 bytes") +
                (clearPool ? ", right after a cell pool Clear" : ", warm cell pool"),
            "LodAsync", "memcpy");
    Vorex::Bench::PrintTimeGoal(p, 1.5, "against its limit");
}

// ---- grid base load ----
void GridLoad(int rounds) {
    Vorex::Testing::TempFolder folder;
    GridBaseDesc d;
    d.xCount = d.zCount = 16;
    d.cellSize = 10;
    for (int i = 0; i < 65536; ++i)
        d.manifestIds.push_back(i);
    for (int c = 0; c < 256; ++c)
        d.columns.push_back(
            {{{(c % 16) * 10 + 5.f, 5, (c / 16) * 10 + 5.f}, 10, std::vector<std::uint64_t>(1024, ~0ull)}});
    const auto bytes = WriteGridBaseFile(d);
    const std::string path = folder / "grid_pvs_data.bytes";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto readAll = [&] {
        std::vector<std::uint8_t> buf(bytes.size());
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t got = 0;
        while (got < buf.size()) {
            const auto n = ::read(fd, buf.data() + got, buf.size() - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        ::close(fd);
        return buf;
    };
    Pairs p;
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        p.AddOurs(Vorex::Bench::SecondsOf([&] {
            PrecomputedVisibilityScene<PrecomputedVisibilityCellRunTime> scene(readAll(), 0);
            ok = ok && scene.Loaded && scene.CullingObjCount() == 65536;
        }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] { ok = ok && readAll().size() == bytes.size(); }));
    }
    Vorex::Bench::Check(ok, "the scene loaded every id");
    p.Print("grid base load, N = 65536, " + std::to_string(bytes.size() / 1024) + " KiB", "read + scene", "read()");
    Vorex::Bench::PrintTimeGoal(p, 1.5, "against its limit");
}

} // namespace

// Rows by name ("decode", "diff", "items", "grid"); every row without one (a profile takes one row alone).
int main(int argc, char** argv) {
    const int rounds = Vorex::Bench::PairCount(21);
    const auto wanted = [&](std::string_view row) { return Vorex::Bench::RowWanted(argc, argv, row); };
    // The warm-pool row first: every later scene's Unload clears the process-wide pool for good.
    if (wanted("decode")) {
        BlockDecode(rounds, false);
        BlockDecode(rounds, true);
    }
    if (wanted("diff"))
        CellDiff(rounds);
    if (wanted("items"))
        ItemChange(rounds);
    if (wanted("grid"))
        GridLoad(rounds);
    return Vorex::Bench::CheckFailures() ? 1 : 0;
}
