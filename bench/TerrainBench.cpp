// The terrain streaming rows, each in paired, alternating rounds with its spread, checked outputs and its goal:
//   rebuild: a quadtree rebuild at RootLOD 8 (65536 leaves) with the viewer crossing a leaf block, against a flat
//            scan computing the same rectangle and circle tests over every block (the rebuild's share of a 60 Hz
//            frame printed beside it); goal: at or ahead of the scan.
//   copies:  texture-block copies of a full 4 x 4 atlas with all mip levels on CPU textures, against memcpy of the
//            same bytes; goal: within 1.5x.
// Rows by name ("rebuild", "copies"); every row without one.
#include <algorithm>
#include <any>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PairedRuns.h"
#include "engine/assets/IAssetLoader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "world/config/BigWorldPaths.h"
#include "world/lightmap/LightmapManager.h"
#include "world/terrain/TerrainQuadTree.h"
#include "world/terrain/TextureBlock.h"

using namespace Elvora;
using Vorex::Bench::Pairs;

namespace {

using Vorex::Bench::Check;

void Goal(const Pairs& p, Pairs::Figure figure, double goal, bool atMost) {
    const auto r = p.Ratio(figure);
    const bool met = atMost ? r.median <= goal : r.median >= goal;
    std::printf("  goal: ratio %s %.2f: %s\n", atMost ? "at most" : "at least", goal, met ? "met" : "NOT met");
}

// Answers every load at once with the one object registered for its path, or the shared tile template.
class BenchLoader : public ElvoraEngine::IAssetLoader {
public:
    void LoadAssetAsync(const std::string& path, ElvoraEngine::AssetLoadCallback callback, std::any param) override {
        LoadAssetAsync(path, ElvoraEngine::kAnyAssetType, std::move(callback), std::move(param));
    }
    void LoadAssetAsync(const std::string& path, const std::string&, ElvoraEngine::AssetLoadCallback callback,
                        std::any param) override {
        const auto it = assets.find(path);
        callback(std::make_shared<ElvoraEngine::AssetRef>(path, it != assets.end() ? it->second : tile), param);
    }
    void Release(const std::shared_ptr<ElvoraEngine::IAssetRef>&) override {}
    void UnloadAllAsset() override {}
    void LoadSceneAsync(const std::string&, Platform::LoadSceneMode, ElvoraEngine::SceneProgressCallback,
                        std::any) override {}
    void UnloadSceneAsync(const std::string&, ElvoraEngine::SceneProgressCallback, std::any) override {}

    std::map<std::string, std::shared_ptr<Platform::Object>> assets;
    std::shared_ptr<Platform::Object> tile;
};

// The flat peer: every block of every level, the same far, enlarged-near and own-tile tests as the tree's.
int FlatScan(const Rectangle& nearField, const Circle& farField, int depth, float leaf, int maxLodLevel) {
    int self = 0;
    for (int level = 1; level <= depth; ++level) {
        const int n = 1 << (level - 1);
        const float size = leaf * std::ldexp(1.0f, depth - level);
        const float f = std::max(2.0f - std::ldexp(1.0f, level - depth + 2), 0.0f) + 1.0f;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const Rectangle rect = TerrainQuadTreeManager::ConvertBlockVectorToRect({x, y}, size);
                if (!farField.IntersectWith(rect))
                    continue;
                Rectangle enlarged = rect;
                enlarged.Resize(f);
                const bool child = (enlarged.IntersectWith(nearField) && level < depth) || level < maxLodLevel;
                self += child ? 0 : 1;
            }
    }
    return self;
}

void Rebuild(int rounds) {
    Platform::Log::SetConsoleEcho(false);
    Platform::Engine engine;
    auto loader = std::make_shared<BenchLoader>();
    ElvoraEngine::AssetLoaderAdaptor::SetAssetLoader(loader);
    auto tile = Platform::SceneObject::Create("tile");
    tile->AddComponent<Platform::MeshRenderer>()->SetSharedMaterial(std::make_shared<Platform::Material>());
    tile->AddComponent<TerrainLightmapInfo>()->lightmapIndex = 0;
    loader->tile = tile;
    auto lod = std::make_shared<TerrainLODData>("runtime");
    lod->setting = TerrainLODSetting(65536, 8, 0, 6); // leaves of 256, the root and LOD 7 without tiles
    lod->codedIDs.assign(256 * 256, 0);
    loader->assets[TerrainQuadTreeManager::RuntimeAssetPath("B")] = lod;
    auto table = std::make_shared<LightmapBlockData>("table");
    table->sceneName = "B";
    loader->assets[BigWorldPaths::LightmapTable("B")] = table;
    auto lightmaps = std::make_shared<BlockLightmapData>("lm");
    lightmaps->lightmapList.push_back({std::make_shared<Platform::Object>(), nullptr, nullptr});
    loader->assets[BigWorldPaths::LightmapTile("B", 0, 0)] = lightmaps;
    LightmapManager::Instance().Init(std::string("B"));
    TerrainBlockData world;
    world.sceneName = "B";
    auto& tree = TerrainQuadTreeManager::Instance();
    tree.OnLoadScene(world);
    engine.RunFrames(2, 1.0f / 60);
    Check(tree.initSceneDone, "the tree was built");
    const float leaf = tree.leafBlockSize, far = 8000;
    // Back and forth across a leaf block, each step more than a leaf from the other's snapped centre (so each one
    // leaves the buffered square), settled (tiles placed) between rebuilds, outside the timing.
    const float xs[2] = {117.9f * leaf, 119.2f * leaf};
    tree.Update({xs[1], 0, 30000}, far);
    engine.RunFrames(3, 1.0f / 60);
    constexpr int kCrossings = 20;
    Pairs p;
    int flat = 0;
    for (int r = 0; r < rounds; ++r) {
        double ours = 0;
        for (int k = 0; k < kCrossings; ++k) {
            const int before = tree.counts.rebuilds;
            ours += Vorex::Bench::SecondsOf([&] { tree.Update({xs[k % 2], 0, 30000}, far); });
            Check(tree.counts.rebuilds == before + 1, "every crossing rebuilds");
            engine.RunFrames(2, 1.0f / 60);
        }
        p.AddOurs(ours / kCrossings);
        double peer = 0;
        for (int k = 0; k < kCrossings; ++k) {
            const float x = xs[k % 2];
            const Platform::Vector2 centre{std::floor(x / leaf + 0.5f) * leaf, std::floor(30000 / leaf + 0.5f) * leaf};
            const Rectangle nearField(centre, 4 * leaf, 4 * leaf);
            const Circle farField({x, 30000}, far);
            peer += Vorex::Bench::SecondsOf([&] { flat = FlatScan(nearField, farField, tree.depth, leaf, 3); });
        }
        p.AddPeer(peer / kCrossings);
    }
    Check(flat > 0, "the scan found blocks to show");
    Check(tree.counts.tilesLoaded > 0 && tree.counts.tilesReleased > 0, "crossings loaded and released tiles");
    p.Print("quadtree rebuild at RootLOD 8 (87381 blocks), viewer crossing a leaf block", "rebuild",
            "flat scan of every block");
    Goal(p, Pairs::Figure::Time, 1.0, true);
    std::printf("  rebuild %.1f us (%.1f-%.1f), flat scan %.1f us; share of a 60 Hz frame: %.2f%% (median)\n",
                p.Ours().median * 1e6, p.Ours().min * 1e6, p.Ours().max * 1e6, p.Peer().median * 1e6,
                p.Ours().median / (1.0 / 60) * 100);
    tree.OnUnloadScene();
    LightmapManager::Instance().UnloadAll();
    engine.RunFrames(2, 1.0f / 60);
    ElvoraEngine::AssetLoaderAdaptor::SetAssetLoader(nullptr);
}

void Copies(int rounds) {
    Platform::Log::SetConsoleEcho(false);
    constexpr int kCell = 256;
    auto atlasTexture = std::make_shared<Platform::Texture2D>(4 * kCell, 4 * kCell);
    Texture2DBlock atlas(atlasTexture);
    std::vector<std::unique_ptr<Platform::Texture2D>> sources;
    std::size_t bytes = 0;
    for (int i = 0; i < 16; ++i) {
        sources.push_back(std::make_unique<Platform::Texture2D>(kCell, kCell));
        for (int m = 0; m < sources.back()->MipCount(); ++m) {
            auto data = sources.back()->GetMipData(m);
            for (std::size_t t = 0; t < data.size(); ++t)
                data[t] = {float(i), float(m), float(t), 1};
            // The levels the atlas takes: as many as the source has.
            bytes += data.size_bytes();
        }
    }
    std::vector<std::vector<Platform::Color>> plainSources, plainDest;
    for (const auto& s : sources)
        for (int m = 0; m < s->MipCount(); ++m) {
            const auto data = s->GetMipData(m);
            plainSources.emplace_back(data.begin(), data.end());
            plainDest.emplace_back(data.size());
        }
    constexpr int kReps = 10;
    Pairs p;
    for (int r = 0; r < rounds; ++r) {
        p.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int k = 0; k < kReps; ++k)
                for (int i = 0; i < 16; ++i)
                    atlas.SetElement(*sources[std::size_t(i)], i / 4, i % 4);
        }));
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int k = 0; k < kReps; ++k)
                for (std::size_t j = 0; j < plainSources.size(); ++j)
                    std::memcpy(plainDest[j].data(), plainSources[j].data(),
                                plainSources[j].size() * sizeof(Platform::Color));
        }));
    }
    const auto cell = atlasTexture->GetPixel(3 * kCell + 5, 2 * kCell + 7);
    const auto expected = sources[11]->GetPixel(5, 7);
    Check(cell.r == expected.r && cell.b == expected.b, "the atlas holds the sources' texels");
    const auto deep =
        atlasTexture->GetMipData(4)[std::size_t(2 * (kCell >> 4) * atlasTexture->MipWidth(4) + 3 * (kCell >> 4))];
    Check(deep.r == 11 && deep.g == 4, "level 4 of cell (2, 3) holds level 4 of source 11");
    p.Print("texture-block copies of a 4 x 4 atlas of 256 x 256 cells with 9 levels each, x " + std::to_string(kReps),
            "Texture2DBlock::SetElement", "memcpy of the same bytes", Pairs::Figure::Throughput,
            double(bytes) * kReps / 1e6, "MB");
    Goal(p, Pairs::Figure::Throughput, 1.0 / 1.5, false);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = Vorex::Bench::PairCount(15);
    const auto wanted = [&](std::string_view row) {
        return argc < 2 || std::find(argv + 1, argv + argc, row) != argv + argc;
    };
    if (wanted("rebuild"))
        Rebuild(rounds);
    if (wanted("copies"))
        Copies(rounds);
    return Vorex::Bench::CheckFailures() ? 1 : 0;
}
