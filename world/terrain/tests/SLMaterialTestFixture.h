// world/terrain/tests/SLMaterialTestFixture.h
//
// A terrain for splat-layer tests: an 8 x 8 leaf grid whose coded ids the test chooses, the SL material with its
// 16-slice arrays and 4 x 4 atlases, and the per-block maps and per-texture arrays registered with the loader,
// each stamped so a test can tell which source landed in which cell or slice.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/instances/tests/LayerFixture.h"
#include "platform/render/Material.h"
#include "world/terrain/SLMaterialManager.h"

namespace WorldTesting {

inline constexpr int kMapSide = 4;

// Every texel (tag, x, y, level).
inline void StampLevels(Platform::Texture2D& texture, float tag) {
    for (int m = 0; m < texture.MipCount(); ++m) {
        // Rows are laid out with the level's own width: at level 1 a 4-wide map is 2 wide, so
        // texel (1, 1) is element 1 * 2 + 1 = 3.
        auto data = texture.GetMipData(m);
        for (int y = 0; y < texture.MipHeight(m); ++y)
            for (int x = 0; x < texture.MipWidth(m); ++x)
                data[static_cast<std::size_t>(y * texture.MipWidth(m) + x)] = {tag, float(x), float(y), float(m)};
    }
}

inline std::shared_ptr<Platform::Texture2D> StampedMap(float tag) {
    auto map = std::make_shared<Platform::Texture2D>(kMapSide, kMapSide);
    StampLevels(*map, tag);
    return map;
}

inline std::shared_ptr<Platform::Texture2DArray> StampedArray(float tag) {
    // One slice, with the side, format and mip chain of the material's 16-slice arrays, so it can
    // be copied into one of their slices level by level.
    auto array =
        std::make_shared<Platform::Texture2DArray>(kMapSide, kMapSide, 1, Platform::TextureFormat::RGBA32, true);
    for (int m = 0; m < array->MipCount(); ++m)
        for (auto& texel : array->GetMipData(0, m))
            texel = {tag, 0, 0, float(m)};
    return array;
}

inline std::shared_ptr<Platform::Material> SLMaterial() {
    auto mat = std::make_shared<Platform::Material>("SLTerrain", "W_SLTerrainMat");
    for (const char* name : {"_TexArray", "_NormalArray"})
        mat->SetTexture(name, std::make_shared<Platform::Texture2DArray>(kMapSide, kMapSide, 16,
                                                                         Platform::TextureFormat::RGBA32, true));
    for (const char* name : {"_IDMap", "_WeightMap"})
        mat->SetTexture(name, std::make_shared<Platform::Texture2D>(4 * kMapSide, 4 * kMapSide));
    return mat;
}

// Call order matters: Uses has to come before Start, which codes the ids, and a request can finish
// only after ArriveMaterial has answered the material's load.
class SLMaterialTest : public EngineTesting::LayerTest {
protected:
    static constexpr int kSide = 8;
    // More textures than the 16 slices, so a request can overflow the arrays with ids that do have
    // names.
    static constexpr int kTextures = 20;

    void SetUp() override {
        LayerTest::SetUp();
        world.sceneName = "W";
        world.terrainMaterialPath = "T";
        // Root LOD 3 over min LOD 0 gives 2^3 = 8 leaves a side, each 64 units wide. The LOD
        // therefore has to change together with kSide.
        lod.setting = Elvora::TerrainLODSetting(kSide * 64, 3, 0, 3);
        for (int t = 0; t < kTextures; ++t) {
            lod.textureNames.push_back("tex" + std::to_string(t));
            // x repeats the texture id, so a published tiling tells which texture sits in its
            // slot.
            lod.tiles.push_back({float(t), 1, 0, 0});
        }
        material = SLMaterial();
    }
    void TearDown() override {
        // Goes through Instance() because a test may have put another manager there.
        Elvora::SLMaterialManager::Instance()->Unload();
        Frame();
        LayerTest::TearDown();
    }
    // Block (x, y) uses `ids`; every other block none.
    void Uses(int x, int y, std::vector<int> ids) { uses[y * kSide + x] = std::move(ids); }
    static int Index(int x, int y) { return y * kSide + x; }

    // Codes the ids, registers every source and starts the manager.
    std::shared_ptr<Elvora::VariableSLMaterialManager> Start(bool materialArrives = true) {
        lod.codedIDs.clear();
        // Each block writes its count and then its ids, in row-major order: {4, 2} becomes 2, 4, 2
        // and an unused block a single 0. Entries vary in length, so a reader has to walk from the
        // front.
        for (int k = 0; k < kSide * kSide; ++k) {
            const auto it = uses.find(k);
            lod.codedIDs.push_back(it == uses.end() ? 0 : static_cast<int>(it->second.size()));
            if (it != uses.end())
                lod.codedIDs.insert(lod.codedIDs.end(), it->second.begin(), it->second.end());
        }
        auto manager = std::make_shared<Elvora::VariableSLMaterialManager>();
        Elvora::SLMaterialManager::Instance() = manager;
        manager->Init(world, lod);
        // Registered after Init because the manager supplies the paths. That is in time, since the
        // load Init starts stays pending until the test answers it.
        loader->assets[manager->MaterialPath()] = material;
        for (int k = 0; k < kSide * kSide; ++k) {
            // The tag ranges do not overlap: ID maps carry 0 to 63 and weight maps 1000 to 1063,
            // so a map copied into the wrong atlas is noticed.
            loader->assets[manager->MapPath("IDMaps", "MixID", k % kSide, k / kSide)] = StampedMap(float(k));
            loader->assets[manager->MapPath("WeightMaps", "MixWeight", k % kSide, k / kSide)] =
                StampedMap(float(1000 + k));
        }
        for (int t = 0; t < kTextures; ++t) {
            loader->assets[manager->AlbedoPath(t)] = StampedArray(float(t));
            loader->assets[manager->NormalPath(t)] = StampedArray(float(500 + t));
        }
        if (materialArrives)
            ArriveMaterial(*manager);
        return manager;
    }
    void ArriveMaterial(const Elvora::VariableSLMaterialManager& manager) {
        // ASSERT_TRUE needs a function returning void, which Start is not. On failure it leaves
        // this function alone, and Start goes on.
        ASSERT_TRUE(loader->Answer(manager.MaterialPath()));
        Frame();
    }
    // A request for `indices` that records each completion's block count in `done`.
    std::shared_ptr<Elvora::MatRequest> Request(std::vector<int> indices, std::vector<int>* done, int tag = 1) {
        // Completion appends `tag`, so `done` shows which requests finished and in what order. The
        // pointer is captured as it is, so the vector must outlive the request.
        return std::make_shared<Elvora::MatRequest>(
            std::move(indices), std::vector<std::shared_ptr<Elvora::TerrainQuadBlock>>{},
            [done, tag](const std::vector<std::shared_ptr<Elvora::TerrainQuadBlock>>&) { done->push_back(tag); });
    }
    int PendingLoads() const { return static_cast<int>(loader->pending.size()); }

    Elvora::TerrainBlockData world;
    Elvora::TerrainLODData lod;
    // Keyed by block index, y * kSide + x.
    std::map<int, std::vector<int>> uses;
    std::shared_ptr<Platform::Material> material;
};

} // namespace WorldTesting
